/*
 * Draws one ranking card and fills it from either a person or a house. didInit builds the fixed
 * parts once from the frame, and setRankModel later only changes their content. The entry's
 * runtime type picks the branch, and both branches share the same badge and the same two text
 * lines.
 */
#include "app/discovery/rankings/RankItemView.h"

#include <cstdint>

#include "app/discovery/rankings/RankHouseItems.h"
#include "app/discovery/rankings/RankPerItems.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/categories/Button+Attribute.h"
#include "platform/foundation/format.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/layer.h"
#include "platform/ui/web_image.h"

namespace {

constexpr double kRankInfoFontSize = 14;

std::shared_ptr<ui::Label> rankInfoLine(ui::Rect frame) {
  auto label = foundation::make<ui::Label>(frame);
  label->setTextAlignment(ui::TextAlignment::Left);
  label->setTextColor(ui::Color::hex("fe4a7a"));
  label->setFont(ui::Font::system(kRankInfoFontSize));
  return label;
}

}  // namespace

RankItemView::RankItemView(ui::Rect frame) : ui::View(frame) {}

// Sizes are read from the frame once, here, so the view must be created at its final size; a later
// frame change does not move the parts.
void RankItemView::didInit() {
  ui::View::didInit();
  const double width = frame().width();
  const double height = frame().height();
  layer().setBorderColor(ui::Color::white());
  layer().setBorderWidth(kBorderWidth);
  layer().setCornerRadius(6.8);

  // Inset by the border on all sides. A card of 140 by 190 gives a button of 133.2 by 183.2, which
  // leaves a square of 133.2 above the strip.
  btnBottom_ = foundation::make<ui::Button>(
      ui::Rect{kBorderWidth, kBorderWidth, width - 2 * kBorderWidth, height - 2 * kBorderWidth});
  btnBottom_->setContentMode(ui::ContentMode::ScaleAspectFit);
  btnBottom_->layer().setCornerRadius(1.2);
  // The bottom inset keeps the picture above the strip, which covers the button's lowest 50.
  btnBottom_->setImageEdgeInsets({0, 0, kStripHeight, 0});
  addSubview(btnBottom_);

  labelTitle_ = foundation::make<ui::Label>(ui::Rect{25, 10, width - 50, 25});
  labelTitle_->setTextAlignment(ui::TextAlignment::Center);
  labelTitle_->setTextColor(ui::Color::hex("fcbb00"));
  labelTitle_->setFont(ui::Font::system(14));
  labelTitle_->setBackgroundColor(ui::Color::white());
  // Half the height of 25, which gives the badge round ends; the rank badge below becomes a circle
  // in the same way, with 15 for a side of 30.
  labelTitle_->layer().setCornerRadius(12.5);
  labelTitle_->layer().setMasksToBounds(true);
  btnBottom_->addSubview(labelTitle_);

  auto strip =
      foundation::make<ui::View>(ui::Rect{0, btnBottom_->frame().height() - kStripHeight, width, kStripHeight});
  strip->setBackgroundColor(ui::Color::white());
  // The strip lies on the button, so it must let touches through for the whole card to react.
  strip->setUserInteractionEnabled(false);
  btnBottom_->addSubview(strip);

  labelRank_ = foundation::make<ui::Label>(ui::Rect{5, 10, 30, 30});
  labelRank_->setTextAlignment(ui::TextAlignment::Center);
  labelRank_->setTextColor(ui::Color::white());
  labelRank_->setFont(ui::Font::system(15));
  labelRank_->setBackgroundColor(ui::Color::hex("fe4a7a"));
  labelRank_->layer().setCornerRadius(15);
  labelRank_->layer().setMasksToBounds(true);
  strip->addSubview(labelRank_);

  const double line = ui::Font::system(kRankInfoFontSize).lineHeight();
  // Centres two lines with a gap of 5 in the strip. With a line height of 17 the first starts at
  // (50 - 34 - 5) / 2 = 5.5 and the second at 27.5, leaving 5.5 below.
  labelUp_ = rankInfoLine({40, (kStripHeight - 2 * line - 5) / 2, width - 40, line});
  strip->addSubview(labelUp_);
  labelDown_ = rankInfoLine({40, labelUp_->frame().maxY() + 5, width - 40, line});
  strip->addSubview(labelDown_);
}

// A null entry fails both casts and changes nothing, which is what an empty right card relies on.
void RankItemView::setRankModel(const std::shared_ptr<foundation::Object>& entry, int rankStyle) {
  if (auto person = std::dynamic_pointer_cast<RankPerItems>(entry)) {
    ui::WebImage::setImage(*btnBottom_, person->headImage(), ui::Image::named("logo"));
    // The position is held as a double; the cast drops any fraction and matches the "%ld" format.
    labelRank_->setText(foundation::format("%ld", static_cast<long>(person->sort())));
    labelUp_->setText(person->nickName());
    labelDown_->setText(foundation::format("%@:%@", rankStyle == 1 ? "富豪值" : "魅力值", person->charm()));
    // Both branches set this flag, so a name badge from an earlier house does not stay on a
    // person's card.
    labelTitle_->setHidden(true);
    return;
  }
  if (auto house = std::dynamic_pointer_cast<RankHouseItems>(entry)) {
    labelRank_->setText(foundation::format("%ld", static_cast<long>(house->sort())));
    labelUp_->setText(foundation::format("等级:%ld", static_cast<long>(house->level())));
    labelDown_->setText(foundation::format("价值:%@", house->contributeValue()));
    labelTitle_->setHidden(false);
    labelTitle_->setText(house->houseName());
    // Converted to an integer first, because std::to_string on a double would give "2.000000"
    // instead of "2".
    const auto kind = std::to_string(static_cast<std::int64_t>(house->houseKind()));
    btnBottom_->setImage(
        ui::Image::named(AppGeneral::getHousePicWithKind(kind, static_cast<std::int64_t>(house->level()))));
    btnBottom_->setBackgroundImage(ui::Image::named("house_background"));
    btnBottom_->setBackgroundColor(ui::Color::hex("fcbb00"));
    // House cards do not react to taps.
    btnBottom_->setUserInteractionEnabled(false);
    ButtonAttribute::setImageInsetsWithHeight(*btnBottom_, btnBottom_->frame().width(), kStripHeight);
  }
}
