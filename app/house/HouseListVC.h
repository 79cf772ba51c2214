#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/house/HouseScreenActions.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "platform/foundation/value.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"

class HouseItems;

// The "爱情公寓" screen: the user's houses, one card each, and an extra card that offers a new
// house. A card opens the house's page, the sign-in and upgrade panel, the invitation of a
// partner or a member's page; the extra card buys a house in a chosen style; the bar's right
// button opens the invitations received, animated while new ones wait. Sign-ins and upgrades
// chosen in the panel are sent from here, with this device's daily sign-in marks and the
// reminders they set (HouseSignBook). Opened from the find tab. Main thread only.
class HouseListVC : public BaseTableViewController {
  FOUNDATION_CLASS(HouseListVC)

 public:
  static constexpr const char* kHouseListPath = "/velqo/myhouselist";
  static constexpr const char* kInvitationCountPath = "/velqo/newinvitationcount";
  static constexpr const char* kSignInPath = house_actions::kSignInPath;
  static constexpr const char* kUpgradePath = house_actions::kUpgradePath;
  static constexpr double kRowHeight = 195;
  static constexpr double kFirstHeaderHeight = 75;
  static constexpr double kHeaderHeight = 5;
  static constexpr double kFooterHeight = 10;
  static constexpr const char* kWaitingText = house_actions::kWaitingText;

  ~HouseListVC() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setNavHead();
  void headerRereshing() override;
  void getHouseList();
  void getInviteListCount();
  void btnRightClicked() override;
  void btnOwnerClicked(ui::Button& sender);
  void btnParnerClicked(ui::Button& sender);
  void btnUpgradeClicked(ui::Button& sender);
  // kind: 1 sign in, 2 upgrade with coins.
  void gradeHouse(std::int64_t kind, const std::string& houseID);
  void btnInvitateClicked(ui::Button& sender);
  void btnBuyClicked(ui::Button& sender);
  void buyHouseWithKind(const std::string& kind);

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData().size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  double heightForHeader(ui::TableView&, int section) override { return section == 0 ? kFirstHeaderHeight : kHeaderHeight; }
  double heightForFooter(ui::TableView&, int) override { return kFooterHeight; }

  // The house of a row; null outside the list.
  std::shared_ptr<HouseItems> houseAt(int index);
  const std::shared_ptr<ui::BarButtonItem>& btnRight() const { return btnRight_; }

 private:
  void onHouseList(const foundation::Value& reply);
  void onInviteCount(const foundation::Value& reply);

  std::shared_ptr<ui::BarButtonItem> btnRight_;
};
