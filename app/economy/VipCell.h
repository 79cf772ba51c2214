#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

// The period row of the VIP page, from the layout file "VipCell": the period, its price, a
// spare label and the exchange button. Main thread only.
class VipCell : public ui::TableViewCell {
  FOUNDATION_CLASS(VipCell)

 public:
  static constexpr const char* kLayoutName = "VipCell";
  static constexpr const char* kIdentifier = "VipCell";
  static constexpr double kRowHeight = 60;

  static void registerLayout();
  // A reused row of the table, else a new one from the layout file.
  static std::shared_ptr<VipCell> dequeueOrLoad(ui::TableView& table);

  using ui::TableViewCell::TableViewCell;

  // The labels side by side from the left, each as wide as its text.
  void setUpViewFrames();

  std::shared_ptr<ui::Label> labelLeft() const { return labelLeft_.lock(); }
  std::shared_ptr<ui::Label> labelMid() const { return labelMid_.lock(); }
  std::shared_ptr<ui::Label> labelRight() const { return labelRight_.lock(); }
  std::shared_ptr<ui::Button> btnRight() const { return btnRight_.lock(); }

 private:
  static std::shared_ptr<VipCell> layout();

  std::weak_ptr<ui::Label> labelLeft_;
  std::weak_ptr<ui::Label> labelMid_;
  std::weak_ptr<ui::Label> labelRight_;
  std::weak_ptr<ui::Button> btnRight_;
};
