#pragma once

#include <memory>

#include "app/discovery/rankings/RankItemView.h"
#include "platform/ui/table_view_cell.h"

// A row of a ranking page, from the layout "RankCell": two cards side by side. Main thread
// only.
class RankCell : public ui::TableViewCell {
  FOUNDATION_CLASS(RankCell)

 public:
  static constexpr const char* kLayoutName = "RankCell";
  static constexpr const char* kIdentifier = "RankCell";

  using ui::TableViewCell::TableViewCell;
  static void registerLayout();
  // Makes the two cards, (W - 40) / 2 wide with 10 between them.
  void awakeFromNib() override;

  // Fills the cards; without a right entry the right card is hidden.
  void setLeftData(const std::shared_ptr<foundation::Object>& left, const std::shared_ptr<foundation::Object>& right,
                   int rankStyle);

  const std::shared_ptr<RankItemView>& viewLeft() const { return viewLeft_; }
  const std::shared_ptr<RankItemView>& viewRight() const { return viewRight_; }

 private:
  std::shared_ptr<RankItemView> viewLeft_;
  std::shared_ptr<RankItemView> viewRight_;
};
