/*
 * Builds the gift row in code and fills it from a gift. registerLayout() registers a builder under
 * kLayoutName, and layout() gives the views their first frames and sets the cell's weak pointers
 * to them. awakeFromNib() rounds the head through those pointers, and setDetail() fills the views
 * and spreads the middle ones over the screen width.
 */
#include "app/economy/GiftListCell.h"

#include <cmath>

#include "app/shell/GiftItems.h"
#include "app/shell/AppGeneral.h"
#include "platform/foundation/format.h"
#include "platform/ui/nib.h"
#include "platform/ui/screen.h"
#include "platform/ui/web_image.h"

namespace {

double giftRowWidth() { return ui::Screen::main().bounds().width(); }

std::shared_ptr<ui::Label> giftRowLabel(ui::Rect frame, double fontSize, const char* color, ui::TextAlignment alignment) {
  auto label = foundation::make<ui::Label>(frame);
  label->setFont(ui::Font::system(fontSize));
  label->setTextColor(ui::Color::hex(color));
  label->setTextAlignment(alignment);
  return label;
}

}  // namespace

void GiftListCell::registerLayout() {
  ui::Nib::registerLayout(kLayoutName, [] { return ui::NibContents{{layout()}, nullptr}; });
}

std::shared_ptr<GiftListCell> GiftListCell::layout() {
  const double width = giftRowWidth();
  auto cell = foundation::make<GiftListCell>(ui::TableViewCellStyle::Default, kIdentifier);
  cell->setFrame({0, 0, width, kRowHeight});
  cell->contentView().setFrame(cell->bounds());
  auto head = foundation::make<ui::ImageView>(ui::Rect{15, 10, 50, 50});
  auto name = giftRowLabel({73, 0, 60, kRowHeight}, 14, "3c3f41", ui::TextAlignment::Left);
  auto picture = foundation::make<ui::ImageView>(ui::Rect{140, 10, 50, 50});
  // The column left for the gift is narrow on a small screen: a three-character name and its
  // count ("棒棒糖X1") fit at 12 points.
  auto gift = giftRowLabel({198, 0, 60, kRowHeight}, 12, "3c3f41", ui::TextAlignment::Left);
  auto time = giftRowLabel({width - 75, 0, 65, kRowHeight}, 12, "b6b6b6", ui::TextAlignment::Right);
  // The content view is what keeps these views alive once this function returns, because the
  // cell's own members are weak. A view left out of this list would make setDetail() return early.
  for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{head, name, picture, gift, time}) {
    cell->contentView().addSubview(view);
  }
  cell->imgHead_ = head;
  cell->labelName_ = name;
  cell->imgGift_ = picture;
  cell->labelGift_ = gift;
  cell->labelTime_ = time;
  return cell;
}

void GiftListCell::awakeFromNib() {
  ui::TableViewCell::awakeFromNib();
  if (auto head = imgHead()) {
    // Half the width makes the square head a circle, 25 for the 50-point view, and clipping cuts
    // the picture to it.
    head->layer().setCornerRadius(head->frame().width() / 2);
    head->setClipsToBounds(true);
  }
}

void GiftListCell::setDetail(const GiftItems& gift) {
  auto head = imgHead();
  auto name = labelName();
  auto picture = imgGift();
  auto label = labelGift();
  auto time = labelTime();
  if (!head || !name || !picture || !label || !time) return;
  name->setText(gift.senderName());
  time->setText(AppGeneral::timeAgo(gift.sendTime()));
  // The name in the label's own colour, then "X" and the count in red. Built as runs rather
  // than from tagged text, so that a gift name can never carry markup of its own.
  ui::AttributedString text(gift.giftName());
  ui::TextAttributes red;
  red.color = ui::Color::red();
  // The count is cut, not rounded: 2.9 shows as "X2".
  text.append(ui::AttributedString(
      foundation::format("X%ld", static_cast<long>(std::trunc(gift.giftCount()))), red));
  label->setAttributedText(text);
  picture->setImage(ui::Image::named(gift.giftCode()));
  ui::WebImage::setImage(*head, gift.senderImg(), ui::Image::named("logo"));

  const double width = giftRowWidth();
  // What the fixed parts leave is shared equally by the two texts. At width 375 each gets (375 -
  // 216) / 2 = 79.5: the name runs from 73 to 152.5, the picture from 162.5 to 212.5 and the gift
  // text from 220.5 to 300. That is where the time label starts (375 - 75), so a change to one of
  // these gaps has to be matched in this sum.
  const double column = (width - 30 - 70 - 16 - 100) * 0.5;
  name->setFrame({head->frame().maxX() + 8, 0, column, kRowHeight});
  picture->setFrame({name->frame().maxX() + 10, 10, 50, 50});
  label->setFrame({picture->frame().maxX() + 8, 0, column, kRowHeight});
}
