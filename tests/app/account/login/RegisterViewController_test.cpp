/*
 * Takes the registration screen from an empty form to a new account: number, code, password, sex
 * and agreement, then the registration, the login that follows it and the profile form. The
 * fixture pushes the screen onto a root login screen and fixes the code the server will send, and
 * fillForm requests that code before typing it. Requests, toasts and the top of the navigation
 * stack show how far an attempt got. A successful registration logs in by itself and opens the
 * profile form even if that login fails, while a refused one leaves the user on the screen.
 */
#include "app/account/login/RegisterViewController.h"

#include <gtest/gtest.h>

#include "app/account/profile/EditPersonInfoVC.h"
#include "app/shell/net/CMD5.h"
#include "app/shell/views/CyHudView.h"
#include "tests/app/account/account_fixture.h"

namespace {

using demo::ServerReply;

constexpr const char* kNewPhone = "13900139000";
constexpr const char* kCode = "246810";

class Registration : public AccountScreens {
 protected:
  void SetUp() override {
    AccountScreens::SetUp();
    if (HasFatalFailure()) return;
    // Chosen before any request is made, so tests can type the code without reading it from the
    // server's answer.
    accounts->setNextCode(kCode);
    openLogin(LoginViewController::kStyleRoot);
    screen = foundation::make<RegisterViewController>();
    // Pushed without animation, so no transition time has to pass. The login screen stays
    // underneath for the back button to return to.
    stack->pushViewController(screen, false);
    h.runUntilIdle();
  }

  std::string codeTitle() const { return screen->btnGetCheck()->currentTitle(); }

  void requestCode(const std::string& phone) {
    h.type(screen->fieldPhone(), phone);
    h.tap(screen->btnGetCheck());
    settle();
  }

  // Everything a registration needs, the code as the server sent it.
  void fillForm() {
    // The request comes first, because the typed code is compared with the one the server
    // returned, and that is empty until then.
    requestCode(kNewPhone);
    h.type(screen->fieldCheck(), kCode);
    h.type(screen->fieldPSW(), "pass12");
    h.tap(screen->btnWoman());
  }

  void tapRegister() {
    h.tap(screen->btnRegisterUser());
    settle();
  }

  std::shared_ptr<RegisterViewController> screen;
};

TEST_F(Registration, SetUp) {
  EXPECT_TRUE(screen->btnSwitch()->isSelected());
  EXPECT_FALSE(screen->fieldPSW()->isSecureTextEntry()) << "the password shows";
  EXPECT_FALSE(screen->btnMan()->isSelected());
  EXPECT_FALSE(screen->btnWoman()->isSelected());
  EXPECT_FALSE(screen->navigationItem().rightBarButtonItem());
  EXPECT_EQ(screen->labelTitle()->text(), "用户注册");
  // The field takes six of the seven digits.
  EXPECT_EQ(h.type(screen->fieldCheck(), "1234567"), 6u);
}

TEST_F(Registration, TypingIntoTheLastFieldScrollsItsCaretAboveTheKeyboard) {
  const double rest = screen->scrollow()->contentOffset().y;
  h.type(screen->fieldPhone(), "139");
  EXPECT_EQ(screen->scrollow()->contentOffset().y, rest) << "the first field shows above the keyboard";
  // Stops the test if the field is not covered by the keyboard, since the final check would then
  // say nothing about scrolling.
  ASSERT_GT(caretOnScreen(screen->fieldInvent()).maxY(), kKeyboardCoversFrom) << "the last field lies under it";
  h.type(screen->fieldInvent(), "A1");
  // Scrolled just until the caret and one 14-pt line (17 points) below it show.
  EXPECT_DOUBLE_EQ(caretOnScreen(screen->fieldInvent()).maxY() + 17, kKeyboardCoversFrom);
}

TEST_F(Registration, AnInvalidNumberGetsNoCode) {
  // Ten digits, one too few.
  requestCode("1390013900");
  EXPECT_TRUE(h.overlays().showing(kInvalidPhoneText));
  EXPECT_FALSE(screen->isCounting());
  EXPECT_TRUE(received(kSendCodePath).empty());
}

TEST_F(Registration, TheGetCodeButtonCountsDown) {
  requestCode(kNewPhone);
  const auto sent = received(kSendCodePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("mobile"), kNewPhone);
  EXPECT_EQ(sent[0].param("type"), "1");
  // The server's answer contains the code, and the screen keeps it to compare with what the user
  // types.
  EXPECT_EQ(screen->verificationCocde(), kCode);
  // The button is blocked as soon as the code is requested, before the first tick changes its
  // title.
  EXPECT_FALSE(screen->btnGetCheck()->isUserInteractionEnabled());

  h.advance(1);
  // The first tick shows 90 and not 89. After 1 + 89 = 90 seconds the title is at 1, and the tick
  // at 91 seconds frees the button.
  EXPECT_EQ(codeTitle(), "重发(90)");
  h.advance(89);
  EXPECT_EQ(codeTitle(), "重发(1)");
  EXPECT_FALSE(screen->btnGetCheck()->isUserInteractionEnabled());
  h.advance(1);
  EXPECT_EQ(codeTitle(), "重发");
  EXPECT_TRUE(screen->btnGetCheck()->isUserInteractionEnabled());
  EXPECT_FALSE(screen->isCounting());
  // More time passes to show that no tick is left that could change the title again.
  h.advance(5);
  EXPECT_EQ(codeTitle(), "重发");
}

TEST_F(Registration, ARefusedCodeStopsTheCountdown) {
  // This number already has an account, so a registration code is refused, while the recovery
  // screen gets its code for the same number. The title returns to its first wording and not to
  // the 重发 of a finished countdown.
  requestCode(kDemoPhone);  // registered already
  EXPECT_TRUE(h.overlays().showing(demo::AccountHandlers::kTakenNumberText));
  EXPECT_FALSE(screen->isCounting());
  EXPECT_EQ(codeTitle(), "获取验证码");
  EXPECT_TRUE(screen->btnGetCheck()->isUserInteractionEnabled());
  EXPECT_EQ(screen->verificationCocde(), "");
}

TEST_F(Registration, ChecksRunInOrder) {
  // Each step mends what the one before complained about.
  struct Step {
    std::function<void()> mend;
    const char* complaint;
  };
  // The order is number, password format, code format, code match, sex, agreement. A tap complains
  // about the first fault it meets, so mending one fault brings up the next.
  const std::vector<Step> steps = {
      {[] {}, kInvalidPhoneText},
      {[&] { h.type(screen->fieldPhone(), kNewPhone); }, "密码格式有误，请输入6-20个字符，包含字母和数字"},
      {[&] { h.type(screen->fieldPSW(), "pass12"); }, "验证码格式有误"},
      // No code was asked for: the expected one is empty.
      {[&] { h.type(screen->fieldCheck(), kCode); }, "验证码有误,请重新输入"},
      {[&] {
         // The code typed in the step before stays in its field and now matches, because the
         // fixture fixed what the server sends.
         h.tap(screen->btnGetCheck());
         settle();
       },
       "请选择性别"},
      {[&] { h.tap(screen->btnMan()); }, nullptr},
  };
  // Done at the start, so that the agreement is the one fault left after the last step. That step
  // has no complaint of its own and does not advance the clock, which keeps the toast up for the
  // check after the loop.
  h.tap(screen->btnRead());  // untick the agreement
  for (const auto& step : steps) {
    SCOPED_TRACE(step.complaint ? step.complaint : "agreement");
    step.mend();
    tapRegister();
    EXPECT_TRUE(received(kRegisterPath).empty());
    if (step.complaint) {
      EXPECT_TRUE(h.overlays().showing(step.complaint));
      h.advance(1);
    }
  }
  EXPECT_TRUE(h.overlays().showing("请查看用户注册协议"));
  h.advance(0.4 + 0.3);
  EXPECT_FALSE(h.overlays().showing("请查看用户注册协议")) << "for 0.4 s";
  h.tap(screen->btnRead());
  tapRegister();
  EXPECT_EQ(received(kRegisterPath).size(), 1u);
}

TEST_F(Registration, ARegistrationLogsInAndOpensTheProfileForm) {
  fillForm();
  tapRegister();
  const auto registered = received(kRegisterPath);
  ASSERT_EQ(registered.size(), 1u);
  EXPECT_EQ(registered[0].param("mobile"), kNewPhone);
  EXPECT_EQ(registered[0].param("code"), kCode);
  EXPECT_EQ(registered[0].param("pwd"), CMD5::md532BitLower("pass12"));
  EXPECT_EQ(registered[0].param("regist_sex"), "2");
  EXPECT_EQ(registered[0].param("lat"), "0");
  EXPECT_FALSE(registered[0].has("master_id"));
  // Asks whether the toast was shown at any time, since it may be gone once the login and the form
  // have followed.
  EXPECT_TRUE(h.overlays().everShowed("注册成功，恭喜您成为【Velqo】的一员"));

  const auto logins = received(kLoginPath);
  ASSERT_EQ(logins.size(), 1u);
  EXPECT_EQ(logins[0].param("pwd"), CMD5::md532BitLower("pass12"));
  // This login leaves the position out altogether, whereas the login screen sends "0" when it has
  // none.
  EXPECT_FALSE(logins[0].has("lat"));
  EXPECT_FALSE(logins[0].has("lng"));
  EXPECT_TRUE(UserModel::logInState());
  EXPECT_EQ(UserModel::psw(), "pass12");
  EXPECT_TRUE(std::dynamic_pointer_cast<EditPersonInfoVC>(stack->topViewController()));
  ASSERT_TRUE(accounts->account(kNewPhone));
  EXPECT_EQ(foundation::intValue(foundation::get(*accounts->account(kNewPhone), "sex")), 2);
}

TEST_F(Registration, TheInvitationCodeGoesAlongWhenGiven) {
  fillForm();
  h.type(screen->fieldInvent(), "8001");
  tapRegister();
  const auto registered = received(kRegisterPath);
  ASSERT_EQ(registered.size(), 1u);
  // With no invitation code the parameter is missing, not empty, as the test before shows.
  EXPECT_EQ(registered[0].param("master_id"), "8001");
}

TEST_F(Registration, TheProfileFormOpensAlsoWhenTheLoginFails) {
  fillForm();
  // Only the login is made to fail, so the account has been created by then. The password is kept
  // for it all the same, unlike after a failed login from the login screen.
  accounts->scriptNext(kLoginPath, ServerReply::raw("", 500));
  tapRegister();
  EXPECT_EQ(received(kLoginPath).size(), 1u);
  EXPECT_FALSE(UserModel::logInState());
  EXPECT_TRUE(std::dynamic_pointer_cast<EditPersonInfoVC>(stack->topViewController()));
  EXPECT_EQ(UserModel::psw(), "pass12");
}

TEST_F(Registration, ARefusedRegistrationStays) {
  fillForm();
  // A refusal shows the server's message, sends no login and leaves the screen open for another
  // try.
  accounts->scriptNext(kRegisterPath, ServerReply::json({{"result", 0}, {"msg", "该手机号已注册"}}));
  tapRegister();
  EXPECT_TRUE(h.overlays().showing("该手机号已注册"));
  EXPECT_TRUE(received(kLoginPath).empty());
  EXPECT_EQ(stack->topViewController(), screen);
}

TEST_F(Registration, BackClosesLikeTheLoginScreen) {
  std::vector<bool> answers;
  LoginViewController::shareInstance()->setLogState([&answers](bool loggedIn) { answers.push_back(loggedIn); });
  auto back = screen->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(back);
  h.tap(back->customView());
  h.advance(ui::NavigationController::kTransitionDuration);
  // Going back answers a waiting login check with false, once, although it removes just this
  // screen and the login screen stays on the stack.
  EXPECT_EQ(answers, std::vector<bool>{false});
  EXPECT_EQ(stack->viewControllers().size(), 1u);
}

}  // namespace
