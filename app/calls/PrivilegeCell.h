#pragma once

#include <memory>

#include "app/shell/views/CharmView.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

// A row of the price settings, from the layout "PrivilegeCell": the charm level the price
// needs, the price, and the state mark on the right. Main thread only.
class PrivilegeCell : public ui::TableViewCell {
  FOUNDATION_CLASS(PrivilegeCell)

 public:
  static constexpr const char* kLayoutName = "PrivilegeCell";
  static constexpr const char* kIdentifier = "PrivilegeCell";
  static constexpr double kRowHeight = 50;

  using ui::TableViewCell::TableViewCell;
  static void registerLayout();

  const std::shared_ptr<ui::Label>& labelCoin() const { return labelCoin_; }
  const std::shared_ptr<ui::Button>& btnRight() const { return btnRight_; }
  // Made on first use.
  const std::shared_ptr<CharmView>& charmView();

 private:
  std::shared_ptr<ui::Label> labelCoin_;
  std::shared_ptr<ui::Button> btnRight_;
  std::shared_ptr<CharmView> charmView_;
};
