#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

// The page "会员特权": the user's VIP standing (a badge and the end date while the user is
// VIP), the privileges and, in exchange mode, four VIP periods bought with points. Its right
// item "购买记录" opens the VIP records. The page follows the user's data
// ("NOTIFICATION_GET_USER_INFO") and posts it after a successful exchange. Main thread only.
class VipDetaildVC : public BaseTableViewController, public ui::AlertViewDelegate {
  FOUNDATION_CLASS(VipDetaildVC)

 public:
  static constexpr const char* kExchangePath = "/paymentvipwithgoldcoin";
  // A period's recharge type is its row number plus this.
  static constexpr int kRechargeTypeBase = 41;
  static constexpr double kExchangeToastSeconds = 0.3;
  static constexpr double kPopDelay = 0.3;

  struct Period {
    const char* title;
    const char* price;
  };
  static const std::vector<std::string>& privileges();
  static const std::vector<Period>& periods();

  ~VipDetaildVC() override;

  bool isExChange() const { return isExChange_; }
  void setIsExChange(bool value) { isExChange_ = value; }

  void viewDidLoad() override;
  void headerRereshing() override;

  void setDataSource();
  void getInfo();
  void exChangeVIP(int rechargeType);
  void btnPuchageClicked(ui::Button& sender);
  void btnRightClicked() override;

  int numberOfSections(ui::TableView&) override { return static_cast<int>(rowTexts_.size()); }
  int numberOfRows(ui::TableView&, int section) override;
  double heightForRow(ui::TableView&, ui::IndexPath path) override { return path.section == 0 ? 50 : 60; }
  double heightForHeader(ui::TableView&, int) override { return 40; }
  double heightForFooter(ui::TableView&, int) override { return 0.999; }
  std::shared_ptr<ui::View> viewForHeader(ui::TableView&, int section) override { return groupeView(section); }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;

  void clickedButton(ui::AlertView& alert, int buttonIndex) override;

  // The rows of each section, rebuilt by setDataSource: the privileges, then (in exchange
  // mode) the periods.
  const std::vector<std::vector<std::string>>& rowTexts() const { return rowTexts_; }
  const std::shared_ptr<ui::View>& statusHeader() const { return statusHeader_; }
  const std::shared_ptr<ui::ImageView>& imgVip() const { return imgVip_; }
  const std::shared_ptr<ui::Label>& labelTime() const { return labelTime_; }
  const std::shared_ptr<ui::AlertView>& alertMsg() const { return alertMsg_; }
  const std::shared_ptr<ui::AlertView>& alertCoin() const { return alertCoin_; }

 private:
  void buildStatusHeader();
  // Shows the header for a VIP user, hides it otherwise.
  void setStatusHeader();
  std::shared_ptr<ui::View> groupeView(int section);
  std::shared_ptr<ui::TableViewCell> privilegeCell(ui::TableView& table, int row);
  std::shared_ptr<ui::TableViewCell> periodCell(ui::TableView& table, int row);
  void onInfo(const foundation::Value& reply);
  void onExchange(const foundation::Value& reply);
  void showCoinShortage();

  bool isExChange_ = false;
  std::vector<std::vector<std::string>> rowTexts_;
  std::shared_ptr<ui::View> statusHeader_;
  std::shared_ptr<ui::ImageView> imgVip_;
  std::shared_ptr<ui::Label> labelTime_;
  std::shared_ptr<ui::AlertView> alertMsg_;
  std::shared_ptr<ui::AlertView> alertCoin_;
};
