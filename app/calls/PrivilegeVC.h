#pragma once

#include <memory>
#include <string>

#include "app/shell/screens/BaseTableViewController.h"
#include "platform/foundation/value.h"
#include "platform/ui/label.h"
#include "platform/ui/switch.h"

// "收费设置": the price per minute that callers of the other sex pay, chosen from the price
// list "GoldCoinsList" (entry N needs charm level N), and the anti-harassment switch. The rows
// mark the price the shared user holds; after a change the user record is reloaded through
// "NOTIFICATION_GET_USER_INFO". Main thread only.
class PrivilegeVC : public BaseTableViewController {
  FOUNDATION_CLASS(PrivilegeVC)

 public:
  static constexpr const char* kPriceListResource = "GoldCoinsList";
  static constexpr const char* kHeaderLayout = "PrivilegeVC";
  static constexpr const char* kSetPricePath = "velqo/setchatcoin";
  static constexpr const char* kSetHarassPath = "/velqo/setupharass";
  static constexpr const char* kLevelTooLow = "当前级别不足";
  static constexpr const char* kDone = "设置成功";
  static constexpr double kToastSeconds = 0.3;
  static constexpr double kLeaveDelay = 0.3;

  // The header's layout: the switch and the notice, plugged into the owning screen.
  static void registerLayout();

  void viewDidLoad() override;

  int numberOfSections(ui::TableView&) override;
  int numberOfRows(ui::TableView&, int) override { return 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;

  // The switch's value change.
  void harassChanged();

  const foundation::Value& priceList() const { return priceList_; }
  const std::shared_ptr<ui::Switch>& switchHarass() const { return switchHarass_; }
  const std::shared_ptr<ui::Label>& labelNotice() const { return labelNotice_; }

 private:
  // Whether the row's price needs more charm than the user has.
  static bool lockedRow(int section);
  std::string priceText(int section) const;

  foundation::Value priceList_;
  std::shared_ptr<ui::View> header_;
  std::shared_ptr<ui::Switch> switchHarass_;
  std::shared_ptr<ui::Label> labelNotice_;
};
