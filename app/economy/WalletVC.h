#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/economy/BalancePanel.h"
#include "app/shell/screens/BaseTableViewController.h"
#include "app/shell/views/DefaultView.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

// The wallet, titled "金币总数": the coin balance in a header above the paged coin records,
// and one bottom button, "充 值", that opens the coin store. It reloads its page whenever the
// user's data changed ("NOTIFICATION_GET_USER_INFO").
//
// Only a successful answer changes what is shown: a failed request (or a refused answer)
// leaves the balance and the records as they were, so a lost connection never reads as a
// balance of 0. The screen itself says nothing of a failure; the client shows a refusal's
// message. Main thread only.
class WalletVC : public BaseTableViewController {
  FOUNDATION_CLASS(WalletVC)

 public:
  static constexpr const char* kCoinRecordPath = "/velqo/coinrecord";
  static constexpr const char* kEmptyText = "当前暂无金币消费记录";
  static constexpr const char* kRechargeTitle = "充 值";
  static constexpr double kHeaderHeight = BalancePanel::kHeight;

  ~WalletVC() override;

  void viewDidLoad() override;

  void getList();
  void headerRereshing() override;
  void footerRereshing() override;
  void setDefaltView();
  void setFooterView();
  void setBottom();
  void setBottomBtnWithArray(const std::vector<std::string>& titles);
  void buttonGroupeClicked(ui::Button& sender);

  int numberOfSections(ui::TableView&) override { return static_cast<int>(muArrayData().size()); }
  int numberOfRows(ui::TableView&, int) override { return 1; }
  double heightForRow(ui::TableView&, ui::IndexPath) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath path) override;

  std::shared_ptr<ui::Label> labelCode() const { return labelCode_.lock(); }
  const std::shared_ptr<DefaultView>& defaltView() const { return defaltView_; }

 private:
  void onList(int page, const foundation::Value& reply);
  // The header panel with the balance label.
  std::shared_ptr<ui::View> headerPanel();

  std::weak_ptr<ui::Label> labelCode_;
  std::shared_ptr<DefaultView> defaltView_;
};
