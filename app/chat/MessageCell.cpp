/*
 * Builds a conversation row in code and registers it as a nib layout, so that load fetches it by
 * name as it would a row from a layout file. registerLayout supplies the builder that Nib::load
 * draws on, so it has to run first. The parts belong to the cell's content view, while the cell
 * keeps weak references to them for its getters.
 */
#include "app/chat/MessageCell.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kHeadCornerRadius = 5;

}  // namespace

void MessageCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] { return ui::NibContents{{layout()}, nullptr}; });
}

std::shared_ptr<MessageCell> MessageCell::load() {
  const auto objects = ui::Nib::load(kLayoutName);
  // Null when the nib yields nothing or its first object is of another class.
  return objects.empty() ? nullptr : std::dynamic_pointer_cast<MessageCell>(objects.front());
}

// The layout: the head on the left, the name with the sex icon after it, the detail below.
std::shared_ptr<MessageCell> MessageCell::layout() {
  const double width = ui::Screen::main().bounds().width();
  auto cell = foundation::make<MessageCell>(ui::TableViewCellStyle::Default, "");
  cell->setFrame({0, 0, width, kRowHeight});
  cell->contentView().setFrame(cell->bounds());
  auto head = foundation::make<ui::ImageView>(ui::Rect{15, 10, 60, 60});
  // On a screen 320 wide the name spans 85 to 275 and the sex icon starts at 280, so a long name
  // stops short of the icon.
  auto name = foundation::make<ui::Label>(ui::Rect{85, 10, width - 130, 25});
  name->setFont(ui::Font::system(17));
  auto sex = foundation::make<ui::ImageView>(ui::Rect{width - 40, 16.5, 12, 12});
  auto detail = foundation::make<ui::Label>(ui::Rect{85, 45, width - 100, 15});
  detail->setFont(ui::Font::system(13));
  detail->setTextColor(ui::Color::gray());
  for (const std::shared_ptr<ui::View>& part : {std::shared_ptr<ui::View>(head), std::shared_ptr<ui::View>(name),
                                                std::shared_ptr<ui::View>(sex), std::shared_ptr<ui::View>(detail)}) {
    cell->contentView().addSubview(part);
  }
  cell->imgHead_ = head;
  cell->imgSex_ = sex;
  cell->labelName_ = name;
  cell->labelDetail_ = detail;
  return cell;
}

void MessageCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (auto head = imgHead()) {
    head->layer().setCornerRadius(kHeadCornerRadius);
    // Without clipping, the image would still be drawn over the rounded corners.
    head->setClipsToBounds(true);
  }
}
