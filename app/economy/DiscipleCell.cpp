/*
 * Builds the apprentice row in code and fills it from a user. layout() places the four views, and
 * setDetails() later fits the name's width to its text and moves the sex icon behind it. The
 * amount label is not filled here, only exposed through labelMoney().
 */
#include "app/economy/DiscipleCell.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/models/HomeUsers.h"
#include "platform/ui/image.h"
#include "platform/ui/nib.h"
#include "platform/ui/reusable_cell.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kDiscipleNameLeft = 65;
// Used both to draw the name and to measure it; with two different sizes the measured width would
// not fit the text.
constexpr double kDiscipleNameFont = 15;

}  // namespace

void DiscipleCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] { return ui::NibContents{{layout()}, nullptr}; });
}

std::shared_ptr<DiscipleCell> DiscipleCell::layout() {
  const double width = ui::Screen::main().bounds().width();
  auto cell = foundation::make<DiscipleCell>(ui::TableViewCellStyle::Default, kIdentifier);
  cell->setFrame({0, 0, width, kRowHeight});
  cell->contentView().setFrame(cell->bounds());
  auto head = foundation::make<ui::ImageView>(ui::Rect{15, 10, 40, 40});
  auto sex = foundation::make<ui::ImageView>(ui::Rect{kDiscipleNameLeft, 24, 12, 12});
  auto name = foundation::make<ui::Label>(ui::Rect{kDiscipleNameLeft, 0, 120, kRowHeight});
  name->setFont(ui::Font::system(kDiscipleNameFont));
  name->setTextColor(ui::Color::hex("3c3f41"));
  auto money = foundation::make<ui::Label>(ui::Rect{width - 115, 0, 100, kRowHeight});
  money->setFont(ui::Font::system(14));
  money->setTextAlignment(ui::TextAlignment::Right);
  money->setTextColor(ui::Color::hex("3c3f41"));
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{head, sex, name, money}) {
    cell->contentView().addSubview(view);
  }
  cell->imgHead_ = head;
  cell->imgSex_ = sex;
  cell->labelName_ = name;
  cell->labelMoney_ = money;
  // Called by hand, and only after the members are set: earlier, imgHead() would be null and the
  // picture would stay square.
  cell->awakeFromNib();
  return cell;
}

std::shared_ptr<DiscipleCell> DiscipleCell::dequeueOrLoad(ui::TableView& table) {
  return ui::reusableOrLoadedCell<DiscipleCell>(table, kIdentifier, kLayoutName);
}

void DiscipleCell::awakeFromNib() {
  if (auto head = imgHead()) {
    head->setClipsToBounds(true);
    head->layer().setCornerRadius(5);
  }
}

void DiscipleCell::setDetails(const HomeUsers& user) {
  auto name = labelName();
  auto head = imgHead();
  auto sex = imgSex();
  if (!name || !head || !sex) return;
  name->setText(user.nickName());
  ui::WebImage::setImage(*head, user.headImage(), ui::Image::named("logo"));
  // Any value other than 1 gets the "girl" icon.
  sex->setImage(ui::Image::named(user.sex() == 1 ? "man" : "girl"));
  name->setFrame({kDiscipleNameLeft, 0, AppGeneral::getTextWidth(user.nickName(), kDiscipleNameFont), kRowHeight});
  const ui::Rect nameFrame = name->frame();
  // A missing icon counts as 0 by 0, so no null image is dereferenced.
  const ui::Size icon = sex->image() ? sex->image()->size() : ui::Size{};
  // A measured name width of 60 ends at 65 + 60 = 125, so the icon starts at 130; an icon 12 high
  // in the 60-high row gets its top at 30 - 6 = 24.
  sex->setFrame({nameFrame.maxX() + 5, nameFrame.midY() - icon.height / 2, icon.width, icon.height});
}
