#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/models/HouseDetailMD.h"
#include "app/shell/links/HouseScreen.h"
#include "platform/ui/button.h"
#include "platform/ui/view.h"

class FurnitureCategory;

// One house's page: the house card (picture, name, level, both members and their
// contributions, upgrade and invite) and under it a panel of the house's furniture-category
// tiles, each opening the house's furniture of that category. The creator also gets a settings
// button that renames the house. Opened from the house list and from a chat text that names a
// house between two "[bf]" marks; the opener sets the house id before pushing. Reloads on
// "NOTIFICATION_REFREASH_HOUSE_DETAIL". Main thread only.
class HouseDetailVC : public BaseTableViewController, public HouseScreen {
  FOUNDATION_CLASS(HouseDetailVC)

 public:
  static constexpr const char* kDetailPath = "/velqo/housedetail";
  static constexpr int kTileTagBase = 200;
  static constexpr double kRowHeight = 150;
  static constexpr double kFirstHeaderHeight = 75;
  static constexpr double kHeaderHeight = 2;
  static constexpr double kFooterHeight = 10;

  ~HouseDetailVC() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void setHouseID(std::string houseID) override { houseID_ = std::move(houseID); }
  const std::string& houseID() const { return houseID_; }

  void getHouseDetail();
  void headerRereshing() override;
  void setNavHead();
  // Builds the tile panel as the table's footer.
  void setTableViewHead(const std::vector<std::shared_ptr<FurnitureCategory>>& categories);
  std::shared_ptr<ui::View> messageView(ui::Rect frame, int tag, const FurnitureCategory& category);
  void btnItemClicked(ui::Button& sender);
  // The creator's settings button: renames the house.
  void btnRightClicked() override;
  void btnOwnerClicked(ui::Button& sender);
  void btnParnerClicked(ui::Button& sender);
  void btnInvitateClicked(ui::Button& sender);
  void btnUpgradeClicked(ui::Button& sender);
  // kind: 1 sign in, 2 upgrade with coins.
  void gradeHouse(std::int64_t kind, const std::string& houseID);
  void showBuyItemView(ui::Button&) {}

  int numberOfSections(ui::TableView&) override { return houseDetail_ ? 1 : 0; }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return kRowHeight; }
  double heightForHeader(ui::TableView&, int section) override { return section == 0 ? kFirstHeaderHeight : kHeaderHeight; }
  double heightForFooter(ui::TableView&, int) override { return kFooterHeight; }

  // The last answer; null before the first.
  const std::shared_ptr<HouseDetailMD>& houseDetail() const { return houseDetail_; }
  const std::shared_ptr<ui::View>& viewElectrical() const { return viewElectrical_; }

 private:
  void onHouseDetail(const foundation::Value& reply);

  std::shared_ptr<ui::View> viewElectrical_;
  std::shared_ptr<HouseDetailMD> houseDetail_;
  std::string houseID_;
};
