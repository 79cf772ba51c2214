#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// The charm-level badge: the tier icon of the level, then "LV" and the level on a rounded
// pill that starts under the icon's middle. Screens make it 25 high. Main thread only.
class CharmView : public ui::View {
  FOUNDATION_CLASS(CharmView)

 public:
  static constexpr double kBadgeHeight = 25;

  explicit CharmView(ui::Rect frame = {});
  void didInit() override;

  // Levels below 2 show as 1; tiers run by tens (1 to 10 tier 1, 11 to 20 tier 2, ...). The
  // badge keeps its origin and height and takes the width of what it shows.
  void setFont(double fontSize, std::int64_t level);

  const std::shared_ptr<ui::ImageView>& imgBg() const { return imgBg_; }
  const std::shared_ptr<ui::Label>& labelLV() const { return labelLV_; }
  const std::shared_ptr<ui::ImageView>& imgLevel() const { return imgLevel_; }

 private:
  std::shared_ptr<ui::ImageView> imgBg_;
  std::shared_ptr<ui::Label> labelLV_;
  std::shared_ptr<ui::ImageView> imgLevel_;
};
