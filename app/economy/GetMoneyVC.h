#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/shell/screens/BaseViewController.h"
#include "platform/foundation/value.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"

// "提现": turns points into a cash withdrawal to the bound payout account (an Alipay account, a
// mobile number or an e-mail address). The user picks one of five amounts; each yuan costs 20
// points and an amount that costs more than the points balance is refused before any request.
// Without a bound account the screen first binds one and then goes on to withdraw; in binding
// mode it goes back once bound instead. Nothing opens binding mode today: the user centre has
// no payout-account row (its row table holds over this screen's wish for one), so the screen
// is reached only through the points exchange. The payout itself is the server's. Main thread
// only.
class GetMoneyVC : public BaseViewController, public ui::ActionSheetDelegate {
  FOUNDATION_CLASS(GetMoneyVC)

 public:
  static constexpr const char* kWithdrawPath = "velqo/withdrawcash";
  static constexpr const char* kBindPath = "velqo/bindalipay";
  static constexpr std::int64_t kPointsPerYuan = 20;

  // Before the screen loads.
  void setStrGetMoney(std::string amount) { strGetMoney_ = std::move(amount); }
  void setIsBunding(bool binding) { isBunding_ = binding; }
  bool isBunding() const { return isBunding_; }

  void viewDidLoad() override;

  void setViewsState();
  void btnClicked();
  void btnSureClicked(ui::Button& sender);
  void btnBundClicked(ui::Button& sender);
  void bundAccount();
  void clickedButton(ui::ActionSheet& sheet, int buttonIndex) override;

  // The points an amount text such as "100元" costs: its leading integer × 20.
  static std::int64_t pointsFor(const std::string& amount);

  std::shared_ptr<ui::Button> btnSure() const { return btnSure_.lock(); }
  std::shared_ptr<ui::View> viewOwnAccount() const { return viewOwnAccount_.lock(); }
  std::shared_ptr<ui::View> viewNone() const { return viewNone_.lock(); }
  std::shared_ptr<ui::Button> btnBund() const { return btnBund_.lock(); }
  std::shared_ptr<ui::TextField> fieldAccount() const { return fieldAccount_.lock(); }
  std::shared_ptr<ui::Label> labelMoney() const { return labelMoney_.lock(); }
  std::shared_ptr<ui::Label> labelACount() const { return labelACount_.lock(); }
  std::shared_ptr<ui::TextField> fieldMoney() const { return fieldMoney_.lock(); }
  const std::shared_ptr<ui::ActionSheet>& actionSheet() const { return actionSheet_; }
  bool isOwn() const { return isOwn_; }

 private:
  // The screen's layout: both panels, the rows and the buttons.
  void loadLayout();
  void showCost(const std::string& amount);
  void onWithdraw(const foundation::Value& reply);
  void onBind(const std::string& account, const foundation::Value& reply);
  void goBackLater();

  std::weak_ptr<ui::Button> btnSure_;
  std::weak_ptr<ui::View> viewOwnAccount_;
  std::weak_ptr<ui::View> viewNone_;
  std::weak_ptr<ui::Button> btnBund_;
  std::weak_ptr<ui::TextField> fieldAccount_;
  std::weak_ptr<ui::Label> labelMoney_;
  std::weak_ptr<ui::Label> labelACount_;
  std::weak_ptr<ui::TextField> fieldMoney_;
  std::shared_ptr<ui::ActionSheet> actionSheet_;
  bool isOwn_ = false;
  bool isBunding_ = false;
  std::string strGetMoney_;
};
