#pragma once

#include <array>
#include <memory>
#include <vector>

#include "app/shell/views/GuardView.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

class GuardItems;

// The guard-angel row of another user's page, from the layout file "AngleCell": up to five
// badges (tags 1 to 5 in `viewBottom`) and a "more" button that shows from six guard angels
// on; the page wires the button to the guard-angel list panel. Main thread only.
class AngleCell : public ui::TableViewCell {
  FOUNDATION_CLASS(AngleCell)

 public:
  static constexpr const char* kLayoutName = "AngleCell";
  static constexpr const char* kIdentifier = "AngleCell";
  static constexpr int kBadges = 5;

  static void registerLayout();
  static std::shared_ptr<AngleCell> dequeueOrLoad(ui::TableView& table);
  static double cellHeight();

  using ui::TableViewCell::TableViewCell;

  void setGuards(const std::vector<std::shared_ptr<GuardItems>>& guards);

  std::shared_ptr<ui::View> viewBottom() const { return viewBottom_.lock(); }
  std::shared_ptr<ui::Button> btnMore() const { return btnMore_.lock(); }
  // The badge tagged `tag` (1 to 5), or null.
  std::shared_ptr<GuardView> badge(int tag) const;

 private:
  static std::shared_ptr<AngleCell> layout();

  std::weak_ptr<ui::View> viewBottom_;
  std::weak_ptr<ui::Button> btnMore_;
};
