#pragma once

#include <memory>
#include <string>

#include "app/discovery/bottles/DriftDetailsMD.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "platform/ui/gesture_recognizer.h"

// The path of one bottle's conversation.
inline constexpr const char* kDriftBottleDetailPath = "/velqo/driftingbottledetail";

// One bottle's conversation ("漂流瓶"): the bottle under its thrower's head and, once there is
// one, the catcher's reply under the catcher's head. Loads on opening and on each pull-down;
// opening tells the find tab to count its new bottles again. A tap on a head opens that user's
// page. Main thread only.
class DriftBottleDetailsVC : public BaseTableViewController {
  FOUNDATION_CLASS(DriftBottleDetailsVC)

 public:
  void viewDidLoad() override;

  void setDriftID(std::string driftID) { driftID_ = std::move(driftID); }
  const std::string& driftID() const { return driftID_; }
  const std::shared_ptr<DriftDetailsMD>& driftMD() const { return driftMD_; }

  void getDrift();
  void headerRereshing() override;
  void tapClicked(ui::GestureRecognizer& tap);

  int numberOfRows(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView& table, ui::IndexPath path) override;

 private:
  std::shared_ptr<DriftDetailsMD> driftMD_;
  std::string driftID_;
};
