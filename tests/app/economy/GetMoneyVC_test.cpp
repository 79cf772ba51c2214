/*
 * Runs the cash withdrawal screen against a scripted economy server and checks what is sent, what
 * is shown and when the screen leaves. A test logs in with a points balance, opens the screen over
 * a root, picks an amount from the action sheet and confirms. Without a payment account the screen
 * first shows its binding form, and the bound account then goes to the server, the user model and
 * the keychain. The balance must be set before the screen opens, because the helpers only drive
 * what is already there.
 */
#include "app/economy/GetMoneyVC.h"

#include <gtest/gtest.h>

#include "app/account/login/LoginViewController.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/keychain.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

using demo::EconomyHandlers;
using demo::ServerReply;

class CashWithdrawal : public EconomyScreens {
 protected:
  // The screen over a root screen, so that going back can be seen.
  std::shared_ptr<GetMoneyVC> openCash(std::shared_ptr<GetMoneyVC> screen = foundation::make<GetMoneyVC>()) {
    open(foundation::make<BaseViewController>());
    stack->pushViewController(screen, false);
    settle();
    cash = screen;
    return screen;
  }

  // The ASSERT returns from this helper only, not from the calling test, so after a sheet that
  // fails to open the test still runs on with no amount chosen.
  void pickAmount(const std::string& amount) {
    h.tap(h.find(testkit::byAccessibilityId("amount")));
    ASSERT_TRUE(cash->actionSheet()->isVisible());
    cash->actionSheet()->simulateClick(cash->actionSheet()->buttonIndex(amount));
    h.runUntilIdle();
  }

  void withdraw() {
    h.tap(cash->btnSure());
    settle();
  }

  bool onTop() { return stack->topViewController() == cash; }

  std::shared_ptr<GetMoneyVC> cash;
};

TEST_F(CashWithdrawal, TheAmountMustNotCostMorePointsThanTheBalance) {
  struct Case {
    double points;
    bool sent;
  };
  // Twenty points buy one yuan, so 50元 costs 50 * 20 = 1000 points. A balance of 999 is one short
  // and is refused on the screen, while 1000 is exactly enough and must be sent.
  for (const Case c : {Case{999, false}, Case{1000, true}}) {
    SCOPED_TRACE(c.points);
    h.advance(1);  // the last case's toast goes
    logIn(c.points, "13800138000");
    // Both cases share one server and its list of requests, so the second compares with the count
    // taken here, not with zero.
    const size_t before = received(EconomyHandlers::kWithdrawPath).size();
    openCash();
    pickAmount("50元");
    EXPECT_EQ(cash->labelMoney()->text(), "1000积分");
    withdraw();
    const auto sent = received(EconomyHandlers::kWithdrawPath);
    EXPECT_EQ(sent.size(), before + (c.sent ? 1 : 0));
    if (c.sent) {
      EXPECT_EQ(sent.back().param("amount"), "50");
    } else {
      EXPECT_TRUE(h.overlays().showing("当前积分不足，请选择其他金额"));
    }
  }
}

TEST_F(CashWithdrawal, WithoutAnAmountNothingIsSent) {
  logIn(5000, "13800138000");
  openCash();
  withdraw();
  EXPECT_TRUE(h.overlays().showing("请选择提现金额"));
  EXPECT_TRUE(received(EconomyHandlers::kWithdrawPath).empty());
}

TEST_F(CashWithdrawal, AnAmountFromTheExchangeIsWithdrawnAndTheScreenGoesBack) {
  logIn(5000, "13800138000");
  auto screen = foundation::make<GetMoneyVC>();
  // The amount is handed over with a space before the unit. The field shows it without the space,
  // and the request below carries the bare number 200.
  screen->setStrGetMoney("200 元");
  openCash(screen);
  EXPECT_EQ(cash->fieldMoney()->text(), "200元");
  EXPECT_EQ(cash->labelMoney()->text(), "4000积分");
  EXPECT_EQ(cash->labelACount()->text(), "13800138000");
  EXPECT_FALSE(cash->viewOwnAccount()->isHidden());
  EXPECT_TRUE(cash->viewNone()->isHidden());

  // Dropping what login and opening have posted makes the count of one below belong to the
  // withdrawal alone.
  h.notifications().clear();
  withdraw();
  EXPECT_EQ(received(EconomyHandlers::kWithdrawPath).back().param("amount"), "200");
  EXPECT_EQ(h.alert().title(), "提示");
  EXPECT_EQ(h.alert().message(), EconomyHandlers::kWithdrawText);
  EXPECT_EQ(h.notifications().count(kNotificationGetUserInfo), 1u);
  EXPECT_TRUE(onTop());
  // The screen is still on top while the alert shows. This step covers the 0.3 delay plus the pop
  // transition, after which it must be gone.
  h.advance(0.3 + ui::NavigationController::kTransitionDuration);
  EXPECT_FALSE(onTop());
}

TEST_F(CashWithdrawal, CancellingThePickerKeepsTheEarlierChoice) {
  logIn(5000, "13800138000");
  openCash();
  pickAmount("100元");
  // The sheet's cancel button goes through the same handler path as an amount, so it must not
  // overwrite the field or the cost, which stays at 100 * 20 = 2000.
  pickAmount("取消");
  EXPECT_EQ(cash->fieldMoney()->text(), "100元");
  EXPECT_EQ(cash->labelMoney()->text(), "2000积分");
}

TEST_F(CashWithdrawal, ARefusedWithdrawalLeavesTheScreen) {
  logIn(5000, "13800138000");
  openCash();
  pickAmount("30元");
  // Scripts the next answer only: a well-formed reply whose result of 0 means refusal, so neither
  // the alert nor the way back may follow.
  economy->scriptNext(EconomyHandlers::kWithdrawPath, ServerReply::json({{"result", 0}, {"msg", "今日已提现"}}));
  withdraw();
  EXPECT_FALSE(h.alertShowing());
  // One second is well beyond the 0.3 delay of a successful withdrawal, so a pop that was wrongly
  // scheduled would show here.
  h.advance(1);
  EXPECT_TRUE(onTop());
}

TEST_F(CashWithdrawal, BindingChecksTheAccountAndKeepsItInTheSecureStore) {
  // Logging in without an account string leaves the user unbound, which is why the binding form
  // shows in place of the account view.
  logIn(0);
  openCash();
  EXPECT_TRUE(cash->viewOwnAccount()->isHidden());
  EXPECT_FALSE(cash->viewNone()->isHidden());
  h.tap(cash->btnBund());
  EXPECT_TRUE(h.overlays().showing("请输入绑定的支付宝账号"));
  h.advance(1);
  h.type(cash->fieldAccount(), "abc");
  h.tap(cash->btnBund());
  EXPECT_TRUE(h.overlays().showing("请输入有效的支付宝账号"));
  h.advance(1);
  // Both the empty and the malformed account were turned down on the screen itself, before any
  // request was made.
  EXPECT_TRUE(received(EconomyHandlers::kBindPath).empty());

  cash->fieldAccount()->setText("13912345678");
  h.tap(cash->btnBund());
  settle();
  EXPECT_EQ(received(EconomyHandlers::kBindPath).back().param("alipay"), "13912345678");
  EXPECT_TRUE(h.overlays().showing("绑定成功"));
  EXPECT_EQ(UserModel::sharedInstance()->alipayAccont(), "13912345678");
  EXPECT_FALSE(cash->viewOwnAccount()->isHidden()) << "outside binding mode the screen goes on to withdraw";
  EXPECT_EQ(cash->labelACount()->text(), "13912345678");
  h.advance(1);
  EXPECT_TRUE(onTop());

  // The archive is kept as base64, so it has to be decoded before the search. In the encoded text
  // the number would not be found even if it had been stored in clear.
  const auto stored = foundation::base64::decode(foundation::UserDefaults::standard().dataFor(kUserInformationKey));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->find("13912345678"), std::string::npos) << "not archived in clear into user defaults";
  EXPECT_TRUE(services::Keychain::read("velqo", "ALIPAY_ACCOUNT_500"));
}

TEST_F(CashWithdrawal, InBindingModeTheScreenGoesBackOnceBound) {
  logIn(0);
  auto screen = foundation::make<GetMoneyVC>();
  screen->setIsBunding(true);
  openCash(screen);
  // An e-mail address passes the same check as the mobile number in the test before.
  h.type(cash->fieldAccount(), "me@example.com");
  h.notifications().clear();
  h.tap(cash->btnBund());
  settle();
  EXPECT_EQ(h.notifications().count(kNotificationGetUserInfo), 1u);
  h.advance(0.3 + ui::NavigationController::kTransitionDuration);
  EXPECT_FALSE(onTop());
}

}  // namespace
