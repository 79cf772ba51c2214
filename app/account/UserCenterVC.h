#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/cells/MoreListCell.h"
#include "app/shell/views/ParallaxHeaderView.h"

// The root screen of the user-centre tab: the own user's header (head, name with level and VIP,
// age, sex, coins) over grouped rows leading to the profile, gifts, VIP, price settings and
// points (women), earning pages, the guide, rating, feedback and settings. Its data comes from
// "/velqo/myinfo/", which also refreshes the stored user. Main thread only.
class UserCenterVC : public BaseTableViewController {
  FOUNDATION_CLASS(UserCenterVC)

 public:
  ~UserCenterVC() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Whether the earning rows show: "MakeMoneyOpen" is open and this version is not the closed one.
  static bool earnSwitchOn();
  // The row lists for that switch and sex. There is no payout-account row: the withdrawal
  // screen's description has the centre open it in binding mode from such a row, but the
  // centre's own row table has none, and the table holds. So the withdrawal screen is reached
  // only through the points exchange, never in binding mode, and binds an account in place.
  static std::vector<std::vector<std::string>> rowLists(bool earnOn, bool woman);
  static const char* iconOf(const std::string& title);

  void getInfo();
  void setDataSource();
  void setHeadView();
  void btnInfoClicked();
  void btnWalletClicked();
  void headerRereshing() override;

  int numberOfSections(ui::TableView&) override { return static_cast<int>(sections_.size()); }
  int numberOfRows(ui::TableView&, int section) override {
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].size());
  }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;
  double heightForRow(ui::TableView&, ui::IndexPath) override { return MoreListCell::kRowHeight; }
  double heightForHeader(ui::TableView&, int) override { return 10; }
  double heightForFooter(ui::TableView&, int) override { return 0.999; }
  void didSelectRow(ui::TableView& table, ui::IndexPath path) override;
  void didScroll(ui::ScrollView& scroll) override;

  const std::vector<std::vector<std::string>>& sections() const { return sections_; }
  const std::shared_ptr<ParallaxHeaderView>& headView() const { return headView_; }
  const std::shared_ptr<MoreListCell>& infoView() const { return infoView_; }

 private:
  void profileAnswered(const foundation::Value& reply);
  void push(std::shared_ptr<ui::ViewController> screen);

  std::vector<std::vector<std::string>> sections_;
  std::shared_ptr<ParallaxHeaderView> headView_;
  std::shared_ptr<MoreListCell> infoView_;
};
