#pragma once

#include <memory>

#include "platform/base/object.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

// One card of a ranking: a picture button (also the tap target) with a white strip at its
// bottom holding the position badge and two lines of information; houses add a name badge on
// the picture. Main thread only.
class RankItemView : public ui::View {
  FOUNDATION_CLASS(RankItemView)

 public:
  // The height of the information strip.
  static constexpr double kStripHeight = 50;
  static constexpr double kBorderWidth = 3.4;

  explicit RankItemView(ui::Rect frame = {});
  void didInit() override;

  // A RankPerItems or a RankHouseItems; anything else leaves the card as it is. Rank style 1
  // labels a person's value "富豪值", any other "魅力值".
  void setRankModel(const std::shared_ptr<foundation::Object>& entry, int rankStyle);

  const std::shared_ptr<ui::Button>& btnBottom() const { return btnBottom_; }
  const std::shared_ptr<ui::Label>& labelTitle() const { return labelTitle_; }
  const std::shared_ptr<ui::Label>& labelRank() const { return labelRank_; }
  const std::shared_ptr<ui::Label>& labelUp() const { return labelUp_; }
  const std::shared_ptr<ui::Label>& labelDown() const { return labelDown_; }

 private:
  std::shared_ptr<ui::Button> btnBottom_;
  std::shared_ptr<ui::Label> labelTitle_;
  std::shared_ptr<ui::Label> labelRank_;
  std::shared_ptr<ui::Label> labelUp_;
  std::shared_ptr<ui::Label> labelDown_;
};
