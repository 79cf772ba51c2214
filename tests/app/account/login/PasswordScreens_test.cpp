/*
 * Covers the two ways to a new password: recovery with a code sent to the phone, and a change that
 * asks for the old password. PasswordScreens adds the profile handlers to the account fixture and
 * opens the recovery from a login screen; PasswordChange builds on it with a logged-in user and a
 * chosen kept password. Both screens check the input before they send anything, and passwords
 * travel as MD5 digests. Afterwards the two differ: recovery clears the kept password, while a
 * change stores the new one and logs the user out.
 */
#include <gtest/gtest.h>

#include "app/account/login/LoginViewController.h"
#include "app/account/settings/ModifyPassWordViewController.h"
#include "app/account/login/RegisterViewController.h"
#include "app/account/login/SettingPSWViewController.h"
#include "app/shell/net/CMD5.h"
#include "demo/appserver/account/ProfileHandlers.h"
#include "platform/ui/window.h"
#include "tests/app/account/account_fixture.h"

namespace {

using demo::ServerReply;

class PasswordScreens : public AccountScreens {
 protected:
  void SetUp() override {
    AccountScreens::SetUp();
    // The profile handlers need the loopback server and the accounts, which exist only if the base
    // SetUp got through.
    if (HasFatalFailure()) return;
    profiles = demo::ProfileHandlers::install(*loopback, accounts);
  }

  // The recovery screen pushed from a root login screen.
  std::shared_ptr<SettingPSWViewController> openRecovery() {
    auto login = openLogin(LoginViewController::kStyleRoot);
    h.tap(login->btnForget());
    h.advance(1);
    auto recovery = std::dynamic_pointer_cast<SettingPSWViewController>(stack->topViewController());
    // Fatal assertions work only in functions that return void, so a failed push is reported here
    // and null is returned. Callers have to assert the result before using it.
    EXPECT_TRUE(recovery);
    return recovery;
  }

  void requestCode(SettingPSWViewController& screen, const std::string& phone) {
    // Typing adds to what the field holds, so it is emptied first and a test can ask again with
    // another number.
    screen.fieldPhone()->setText("");
    h.type(screen.fieldPhone(), phone);
    h.tap(screen.buttonGetCheck());
    settle();
  }

  std::shared_ptr<demo::ProfileHandlers> profiles;
};

TEST_F(PasswordScreens, RecoverySetsTheNewPasswordForTheNumberTheCodeWentTo) {
  // Stored so that the empty password at the end proves that the recovery cleared it.
  UserModel::setPsw("old123");
  auto screen = openRecovery();
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->buttonComplete()->isSelected());
  requestCode(*screen, kDemoPhone);
  const auto codes = received(kSendCodePath);
  ASSERT_EQ(codes.size(), 1u);
  // Recovery asks for its code with type 2, registration with type 1.
  EXPECT_EQ(codes[0].param("type"), "2");
  EXPECT_TRUE(screen->isCounting());
  h.advance(1);
  EXPECT_EQ(screen->buttonGetCheck()->title(), "重发(90)");

  // The number edited after the request: the recovery still goes to the first one.
  screen->fieldPhone()->setText("");
  h.type(screen->fieldPhone(), "13900139000");
  h.type(screen->filedCheck(), "123456");
  h.type(screen->filedPSW(), "new456");
  EXPECT_TRUE(screen->buttonComplete()->isSelected());
  h.tap(screen->buttonComplete());
  settle();
  const auto resets = received(kFindPasswordPath);
  ASSERT_EQ(resets.size(), 1u);
  // The code belongs to the number it was sent to, so the reset must name that number even though
  // the field now shows another.
  EXPECT_EQ(resets[0].param("mobile"), kDemoPhone);
  EXPECT_EQ(resets[0].param("code"), "123456");
  EXPECT_EQ(resets[0].param("pwd"), CMD5::md532BitLower("new456"));
  EXPECT_TRUE(h.overlays().showing(kPasswordResetText));

  // The screen goes back after the toast's time, and the extra second leaves room for the
  // transition.
  h.advance(SettingPSWViewController::kResetToastSeconds + 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(stack->topViewController()));
  EXPECT_EQ(stack->viewControllers().size(), 1u);
  EXPECT_EQ(UserModel::psw(), "") << "the stored password is cleared";
}

TEST_F(PasswordScreens, RecoveryChecksBeforeSending) {
  auto screen = openRecovery();
  ASSERT_TRUE(screen);
  // Nothing while the code or the password is empty.
  h.type(screen->filedCheck(), "1");
  h.tap(screen->buttonComplete());
  EXPECT_EQ(h.overlays().onScreenCount(), 0u);

  requestCode(*screen, kDemoPhone);
  // Each row gets one check further than the row before: 12a fails on its format, 654321 is well
  // formed but not the code that was sent, and 123456 is right, which leaves the password without
  // a digit.
  struct Case {
    const char* code;
    const char* password;
    const char* toast;
  } cases[] = {
      {"12a", "new456", kInvalidCodeFormatText},
      {"654321", "new456", kWrongCodeText},
      {"123456", "abcdef", kRegisterInvalidPasswordText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toast);
    // Only these two fields are emptied. The phone number and the code from the one request above
    // serve all the rows.
    screen->filedCheck()->setText("");
    screen->filedPSW()->setText("");
    h.type(screen->filedCheck(), c.code);
    h.type(screen->filedPSW(), c.password);
    h.tap(screen->buttonComplete());
    EXPECT_TRUE(h.overlays().showing(c.toast));
    h.advance(1);
  }
  EXPECT_TRUE(received(kFindPasswordPath).empty());
}

TEST_F(PasswordScreens, ARefusedCodeRequestStartsNoCountdown) {
  auto screen = openRecovery();
  ASSERT_TRUE(screen);
  requestCode(*screen, "13900139000");  // not registered
  EXPECT_FALSE(screen->isCounting());
  EXPECT_EQ(screen->buttonGetCheck()->title(), kGetCodeTitle);
  EXPECT_TRUE(h.overlays().showing(demo::ProfileHandlers::kUnknownNumberText));
  requestCode(*screen, "1390013");  // not a number
  // The one request is the refused one. The second number has seven digits and is stopped before
  // anything is sent.
  EXPECT_EQ(received(kSendCodePath).size(), 1u);
}

class PasswordChange : public PasswordScreens {
 protected:
  // Logged in with the demo account, its password kept, the change screen open.
  std::shared_ptr<ModifyPassWordViewController> openChange(const std::string& kept) {
    start(true);
    settle();
    // Replaces whatever password the start left behind. An empty string gives a user who is logged
    // in but has no kept password to compare with.
    UserModel::setPsw(kept);
    auto screen = foundation::make<ModifyPassWordViewController>();
    auto tabs = h.window().rootViewController();
    stack = h.showInNavigation(screen);
    return screen;
  }

  void fill(ModifyPassWordViewController& screen, const std::string& old, const std::string& fresh,
            const std::string& repeat) {
    for (const auto& field : {screen.fieldOld(), screen.fieldNew(), screen.fieldRepeat()}) field->setText("");
    h.type(screen.fieldOld(), old);
    h.type(screen.fieldNew(), fresh);
    h.type(screen.fieldRepeat(), repeat);
  }
};

TEST_F(PasswordChange, TheChecksComeFirst) {
  // The old password is checked first, then the format of the new one, then the repetition. In the
  // second row the kept and the typed password are both empty, and that must not count as a match.
  // In the last row both new passwords are well formed and differ in one digit.
  struct Case {
    const char* kept;
    const char* old;
    const char* fresh;
    const char* repeat;
    const char* toast;
  } cases[] = {
      {kDemoPassword, "abc999", "new456", "new456", kWrongOldPasswordText},
      {"", "", "new456", "new456", kWrongOldPasswordText},  // nothing kept to compare with
      {"", "abc123", "new456", "new456", kWrongOldPasswordText},
      {kDemoPassword, kDemoPassword, "abcdef", "abcdef", kRegisterInvalidPasswordText},
      {kDemoPassword, kDemoPassword, "new456", "new457", kPasswordsDifferText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toast);
    auto screen = openChange(c.kept);
    fill(*screen, c.old, c.fresh, c.repeat);
    h.tap(screen->btnSave());
    EXPECT_TRUE(h.overlays().showing(c.toast));
    h.advance(1);
  }
  EXPECT_TRUE(received(kChangePasswordPath).empty());
}

TEST_F(PasswordChange, AChangeLogsOutToANewLoginScreen) {
  auto screen = openChange(kDemoPassword);
  // The save button is selected once all three fields are filled.
  EXPECT_FALSE(screen->btnSave()->isSelected());
  fill(*screen, kDemoPassword, "new456", "new456");
  EXPECT_TRUE(screen->btnSave()->isSelected());
  h.tap(screen->btnSave());
  settle();
  const auto sent = received(kChangePasswordPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("old_pwd"), CMD5::md532BitLower(kDemoPassword));
  EXPECT_EQ(sent[0].param("new_pwd"), CMD5::md532BitLower("new456"));
  EXPECT_TRUE(h.overlays().showing(kPasswordChangedText));
  EXPECT_FALSE(UserModel::logInState());
  // The kept password follows the server's at once, although the user is logged out at the same
  // moment.
  EXPECT_EQ(UserModel::psw(), "new456");
  EXPECT_TRUE(defaults().object(kLoginPasswordKey).is_null()) << "kept in the secure store only";

  // The window gets its new root when the toast's time is over, so the login screen is looked up
  // only after that.
  h.advance(ModifyPassWordViewController::kChangedToastSeconds);
  auto root = std::dynamic_pointer_cast<ui::NavigationController>(h.window().rootViewController());
  ASSERT_TRUE(root);
  auto login = std::dynamic_pointer_cast<LoginViewController>(root->topViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->logInStytle(), LoginViewController::kStyleRoot);
  EXPECT_EQ(chat->logOuts, 1) << "the communication login ends too";

  // The new password logs in.
  settle();
  // Logging in with new456 shows that the server took the change and not just the app.
  typeLogin(*login, kDemoPhone, "new456");
  tapLogin(*login);
  EXPECT_TRUE(UserModel::logInState());
}

TEST_F(PasswordChange, ARefusedChangeKeepsTheUserIn) {
  auto screen = openChange(kDemoPassword);
  // Any reply that is not a success must leave the kept password alone: the server still has the
  // old one, and the next change is compared with what is kept.
  profiles->scriptNext(kChangePasswordPath, ServerReply::json({{"result", 5}, {"msg", "修改失败"}}));
  fill(*screen, kDemoPassword, "new456", "new456");
  h.tap(screen->btnSave());
  settle();
  EXPECT_TRUE(h.overlays().showing("修改失败"));
  EXPECT_TRUE(UserModel::logInState());
  EXPECT_EQ(UserModel::psw(), kDemoPassword);
  h.advance(1);
  EXPECT_EQ(h.top(), screen);
}

}  // namespace
