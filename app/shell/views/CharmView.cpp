/*
 * Builds a level badge from three subviews: a tier icon, a text label and a rounded pill behind
 * them. didInit() creates them with placeholder frames, and setFont() fills in the content and
 * lays everything out from the icon and text sizes. The badge's own width is set last, because it
 * depends on the label's final right edge.
 */
#include "app/shell/views/CharmView.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/foundation/format.h"
#include "platform/ui/screen.h"

CharmView::CharmView(ui::Rect frame) : ui::View(frame) {}

void CharmView::didInit() {
  ui::View::didInit();
  imgBg_ = foundation::make<ui::ImageView>(ui::Rect{0, 0, 28, 11});
  imgBg_->setImage(ui::Image::named("hong"));
  labelLV_ = foundation::make<ui::Label>(
      ui::Rect{0, 0, ui::Screen::main().bounds().width(), ui::Font::system(15).lineHeight()});
  labelLV_->setFont(ui::Font::system(15));
  labelLV_->setTextColor(ui::Color::white());
  labelLV_->setTextAlignment(ui::TextAlignment::Center);
  labelLV_->setBackgroundColor(ui::Color::clear());
  imgLevel_ = foundation::make<ui::ImageView>(ui::Rect{0, 0, 16, 16});
  addSubview(imgBg_);
  addSubview(labelLV_);
  addSubview(imgLevel_);
}

void CharmView::setFont(double fontSize, std::int64_t level) {
  const std::int64_t shown = level >= 2 ? level : 1;
  // Rounds up to the next ten: level 10 gives 19 / 10 = 1, level 11 gives 20 / 10 = 2.
  const std::int64_t tier = (shown + 9) / 10;
  auto icon = ui::Image::named(foundation::format("newlv%ld", static_cast<long>(tier)));
  // Read before the icon is moved away below; a missing image counts as zero size, so the text
  // then starts at the left edge.
  const ui::Size iconSize = icon ? icon->size() : ui::Size{};
  imgLevel_->setImage(std::move(icon));

  const std::string text = foundation::format("LV %ld", static_cast<long>(shown));
  labelLV_->setFont(ui::Font::system(fontSize));
  labelLV_->setText(text);

  imgLevel_->setFrame({0, (kBadgeHeight - iconSize.height) / 2, iconSize.width, iconSize.height});
  // With an icon 20 wide and text 40 wide, the label spans 20 to 70 and the pill 10 to 70.
  labelLV_->setFrame({iconSize.width, 0, AppGeneral::getTextWidth(text, fontSize) + iconSize.width / 2, kBadgeHeight});
  const double pillHeight = frame().height() - 8;
  imgBg_->setFrame({iconSize.width / 2, 4, labelLV_->frame().maxX() - iconSize.width / 2, pillHeight});
  ViewAddLayer::addlayerRadius(*imgBg_, pillHeight / 2);

  const ui::Rect badge = frame();
  setFrame({badge.x(), badge.y(), labelLV_->frame().maxX(), badge.height()});
}
