/*
 * Checks the login screen from the typed number and password to the ways a login can end, and how
 * the form behaves while someone types. A test opens the screen through the account fixture, fills
 * the fields, taps login, and compares the requests received, the toasts and the user model. A
 * login from the root screen puts the tab bar in the window, one started by the login check closes
 * its screen and answers the callback, and an account to complete leads to the profile form.
 * Toasts outlast the tap that raised them, so repeated attempts advance the clock in between. The
 * final test works on InputLimit without a screen.
 */
#include "app/account/login/LoginViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/account/profile/EditPersonInfoVC.h"
#include "app/account/login/RegisterViewController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/net/CMD5.h"
#include "app/shell/screens/CusTabBarController.h"
#include "platform/services/location.h"
#include "platform/ui/window.h"
#include "tests/app/account/account_fixture.h"

namespace {

using demo::ServerReply;
using foundation::Value;

// Has to match the toast character for character. The registration screen words its password
// complaint differently.
constexpr const char* kPasswordFormatText = "密码格式有误，请输入6-20个英文字符和数字";

// What a login check's callback received, in order.
struct Answers {
  std::vector<bool> received;
  // The callback keeps a pointer to this object, so an Answers must stay where it is for as long
  // as a login can still call back.
  LoginViewController::LogState callback() {
    return [this](bool loggedIn) { received.push_back(loggedIn); };
  }
};

TEST_F(AccountScreens, InvalidInputSendsNothing) {
  // Each refused row breaks one rule. Among the passwords, abcdef has no digit, 123456 has no
  // letter, abc12 has five characters and abc_123 holds an underscore. The last row breaks none
  // and shows that the checks do let a login through.
  struct Case {
    const char* phone;
    const char* password;
    const char* toast;  // nullptr: the login goes out
  } cases[] = {
      {"1380013800", "abc123", kInvalidPhoneText},   // 10 digits
      {"12800138000", "abc123", kInvalidPhoneText},  // no such prefix
      {"15400138000", "abc123", kInvalidPhoneText},  // 154 is not a mobile prefix
      {"13800138000", "abcdef", kPasswordFormatText},
      {"13800138000", "123456", kPasswordFormatText},
      {"13800138000", "abc12", kPasswordFormatText},
      {"13800138000", "abc_123", kPasswordFormatText},
      {"15500138000", "abc123", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.phone) + " / " + c.password);
    auto login = openLogin(LoginViewController::kStyleRoot);
    // Requests add up over the loop, so each row is compared with the count just before its own
    // tap.
    const auto sentBefore = received(kLoginPath).size();
    typeLogin(*login, c.phone, c.password);
    tapLogin(*login);
    if (c.toast) {
      EXPECT_TRUE(h.overlays().showing(c.toast));
      EXPECT_EQ(received(kLoginPath).size(), sentBefore);
    } else {
      EXPECT_EQ(received(kLoginPath).size(), sentBefore + 1);
    }
    h.advance(1);  // the toast goes
  }
}

TEST_F(AccountScreens, TheLoginCarriesTheDigestTheTokenAndThePosition) {
  // No token and no position yet: no "token", "0" for both coordinates.
  auto login = openLogin(LoginViewController::kStyleRoot);
  // This password passes the format check, so the request goes out and it is the server that
  // refuses it.
  typeLogin(*login, kDemoPhone, "wrong99");
  tapLogin(*login);
  auto sent = received(kLoginPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("mobile"), kDemoPhone);
  EXPECT_EQ(sent[0].param("pwd"), CMD5::md532BitLower("wrong99"));
  EXPECT_EQ(sent[0].param("pwd").size(), 32u);
  EXPECT_FALSE(sent[0].has("token"));
  EXPECT_EQ(sent[0].param("lat"), "0");
  EXPECT_EQ(sent[0].param("lng"), "0");
  EXPECT_TRUE(h.overlays().showing(demo::AccountHandlers::kWrongLoginText)) << "the server's own message";
  EXPECT_FALSE(UserModel::logInState());
  EXPECT_EQ(h.top(), login) << "the screen stays";

  // The first position is kept and the updates stop; a later one changes nothing.
  h.advance(1);
  EXPECT_TRUE(login->locationManager()->whenInUseRequested());
  services::LocationManager::deliverFix({31.5, 121.25});
  EXPECT_FALSE(login->locationManager()->isUpdating());
  services::LocationManager::deliverFix({1, 2});
  // Set after the screen opened and after the first attempt, so the second request shows that the
  // token is read when the login is sent. The fields still hold their text, and a tap is enough to
  // send again.
  AppGeneral::sharedInstance()->setToken("a1b2c3");
  tapLogin(*login);
  sent = received(kLoginPath);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].param("token"), "a1b2c3");
  EXPECT_EQ(sent[1].param("lat"), "31.5");
  EXPECT_EQ(sent[1].param("lng"), "121.25");
}

TEST_F(AccountScreens, ALoginOnTheRootScreenPutsTheTabBarInTheWindow) {
  // The app itself puts the login screen at the window's root here, so the test looks it up from
  // the window instead of calling openLogin.
  start(false);
  auto stackAtRoot = std::dynamic_pointer_cast<ui::NavigationController>(h.window().rootViewController());
  ASSERT_TRUE(stackAtRoot);
  auto login = std::dynamic_pointer_cast<LoginViewController>(stackAtRoot->topViewController());
  ASSERT_TRUE(login);
  settle();
  EXPECT_FALSE(login->navigationItem().leftBarButtonItem()) << "nothing to go back to";
  Answers answers;
  LoginViewController::shareInstance()->setLogState(answers.callback());
  // Whatever was posted while starting is dropped, so a notification found below comes from the
  // login.
  h.notifications().clear();

  typeLogin(*login, kDemoPhone, kDemoPassword);
  tapLogin(*login);

  EXPECT_TRUE(std::dynamic_pointer_cast<CusTabBarController>(h.window().rootViewController()));
  EXPECT_TRUE(answers.received.empty()) << "the login check waits for a login of its own";
  EXPECT_TRUE(UserModel::logInState());
  EXPECT_EQ(UserModel::psw(), kDemoPassword);
  EXPECT_TRUE(defaults().object(kLoginPasswordKey).is_null()) << "the password is not in user defaults";
  EXPECT_EQ(UserModel::sharedInstance()->userID(), "500");
  EXPECT_EQ(UserModel::sharedInstance()->nicename(), "小红");
  const auto posted = appNotifications();
  EXPECT_NE(std::find(posted.begin(), posted.end(), kNotificationGetUserInfo), posted.end());
  EXPECT_EQ(chat->logIns, 1);
  EXPECT_TRUE(AppGeneral::sharedInstance()->isOnlineTimerRunning());
  const auto reports = received(kOnlineStatePath);
  // The number of reports is left open, and the last one has to describe the state after the
  // login.
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().param("state"), "1");
  EXPECT_EQ(reports.back().param("online_kind"), "1");
  EXPECT_EQ(reports.back().param("push_opened"), "1");
}

TEST_F(AccountScreens, TheLoginCheckAnswersAtOnceWhenLoggedIn) {
  auto screen = foundation::make<BaseViewController>();
  h.showInNavigation(screen);
  UserModel::SaveLogIN(true);
  Answers answers;
  // The callback runs inside this call, so the answer is there without advancing the clock, and no
  // login screen is presented.
  LoginViewController::LogInStateCheckWithCtrl(*screen, answers.callback());
  EXPECT_EQ(answers.received, std::vector<bool>{true});
  EXPECT_FALSE(h.presented());
}

TEST_F(AccountScreens, ALoginFromTheCheckClosesAndAnswersNoThenYes) {
  auto screen = foundation::make<BaseViewController>();
  auto home = h.showInNavigation(screen);
  Answers answers;
  // The check gets the navigation controller here and a plain screen in the next test; the login
  // is presented from either.
  LoginViewController::LogInStateCheckWithCtrl(*home, answers.callback());
  h.advance(ui::ViewController::kPresentDuration);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(h.presented());
  ASSERT_TRUE(presented);
  auto login = std::dynamic_pointer_cast<LoginViewController>(presented->topViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->logInStytle(), LoginViewController::kStylePresented);
  EXPECT_TRUE(answers.received.empty());

  typeLogin(*login, kDemoPhone, kDemoPassword);
  tapLogin(*login);
  h.advance(ui::ViewController::kPresentDuration);
  // One successful login gives two answers, false and then true. Code that uses the check must
  // therefore not take the first false as final.
  EXPECT_EQ(answers.received, (std::vector<bool>{false, true}));
  EXPECT_FALSE(h.presented());
  EXPECT_TRUE(UserModel::logInState());
}

TEST_F(AccountScreens, ClosingTheCheckedLoginAnswersNoOnce) {
  auto screen = foundation::make<BaseViewController>();
  h.showInNavigation(screen);
  Answers answers;
  LoginViewController::LogInStateCheckWithCtrl(*screen, answers.callback());
  h.advance(ui::ViewController::kPresentDuration);
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(h.presented());
  ASSERT_TRUE(presented);
  // Unlike a login screen at the window's root, a presented one has a left bar button to close it.
  // The tap goes to the item's custom view.
  auto close = presented->topViewController()->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(close);
  h.tap(close->customView());
  h.advance(ui::ViewController::kPresentDuration);
  EXPECT_EQ(answers.received, std::vector<bool>{false});
  EXPECT_FALSE(h.presented());
}

TEST_F(AccountScreens, AnAccountToCompleteOpensTheProfileForm) {
  auto login = openLogin(LoginViewController::kStylePresented);
  // Result 204 counts neither as a login nor as a failure: the profile form opens, while the user
  // model and the chat stay logged out.
  accounts->scriptNext(kLoginPath, ServerReply::json({{"result", 204}, {"msg", "请完善资料"}}));
  typeLogin(*login, kDemoPhone, kDemoPassword);
  tapLogin(*login);
  EXPECT_TRUE(std::dynamic_pointer_cast<EditPersonInfoVC>(stack->topViewController()));
  EXPECT_FALSE(UserModel::logInState());
  EXPECT_EQ(chat->logIns, 0);
}

TEST_F(AccountScreens, AFailedRequestSaysTheLoginTimedOut) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  accounts->scriptNext(kLoginPath, ServerReply::raw("", 500));
  typeLogin(*login, kDemoPhone, kDemoPassword);
  tapLogin(*login);
  EXPECT_TRUE(h.overlays().showing("登录超时，请重试"));
  EXPECT_FALSE(UserModel::logInState());
  EXPECT_EQ(UserModel::psw(), "");
  h.advance(1);
  // The screen is usable again.
  tapLogin(*login);
  EXPECT_TRUE(UserModel::logInState());
}

TEST_F(AccountScreens, FieldsKeepToTheirLimits) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  // h.type returns how many characters the field took, here 11 of the 12.
  EXPECT_EQ(h.type(login->fieldName(), "138001380001"), 11u) << "a 12th digit is refused";
  EXPECT_EQ(login->fieldName()->text(), "13800138000");
  EXPECT_EQ(h.type(login->fieldPWD(), "密码"), 2u);
  // An ideograph counts as two units and a letter as one. After 密码 the field holds 4 units, 16
  // letters fill it to 20, and the 17th is refused.
  EXPECT_EQ(h.type(login->fieldPWD(), std::string(17, 'a')), 16u) << "two ideographs count 4";

  // Chinese committed from pinyin is cut back to half the limit.
  auto field = login->fieldName();
  field->setInputLanguageForTest(kChineseInputLanguage);
  field->setText("");
  field->simulateMarkedTyping("zhong");
  field->setText("中文中文中文中");  // what the keyboard turns the pinyin into
  // Committing is what triggers the cut. The number field's limit of 11 halves to 5 in whole
  // numbers, so five of the seven characters remain.
  field->simulateCommitMarked();
  EXPECT_EQ(field->text(), "中文中文中");
}

TEST_F(AccountScreens, ReturnMovesOnThenLogsIn) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  h.type(login->fieldName(), kDemoPhone);
  h.pressReturn(login->fieldName());
  EXPECT_TRUE(login->fieldPWD()->isFirstResponder());
  h.type(login->fieldPWD(), kDemoPassword);
  h.pressReturn(login->fieldPWD());
  settle();
  // Exactly one request shows that return in the number field moves the focus without trying to
  // log in.
  EXPECT_EQ(received(kLoginPath).size(), 1u);
}

TEST_F(AccountScreens, TheFormMakesRoomForTheKeyboard) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  // The top inset is set before typing so that the test can tell a changed bottom from a replaced
  // inset. The bottom goes to 216 + 40 = 256 and back to 0, and the 64 must survive both.
  login->scrollow()->setContentInset({64, 0, 0, 0});
  h.type(login->fieldName(), "1");
  EXPECT_EQ(login->scrollow()->contentInset(), (ui::EdgeInsets{64, 0, 216 + 40, 0})) << "the top stays";
  EXPECT_EQ(login->scrollow()->scrollIndicatorInsets().bottom, 216 + 40);
  // A tap on the form ends editing; the keyboard goes.
  login->view()->endEditing(true);
  // The inset goes back over this time, so it has to pass before the values are read.
  h.advance(LoginViewController::kKeyboardHideDuration);
  EXPECT_EQ(login->scrollow()->contentInset(), (ui::EdgeInsets{64, 0, 0, 0}));
  EXPECT_EQ(login->scrollow()->scrollIndicatorInsets().bottom, 0);
}

TEST_F(AccountScreens, TypingKeepsTheCaretAboveTheKeyboard) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  // Read before typing, because the offset at rest need not be zero.
  const double rest = login->scrollow()->contentOffset().y;
  h.type(login->fieldName(), "138");
  EXPECT_EQ(login->scrollow()->contentOffset().y, rest) << "the number field shows above the keyboard";
  // Without this the scroll check could pass on a layout where the field is never covered and
  // nothing has to move.
  ASSERT_GT(caretOnScreen(login->fieldPWD()).maxY(), kKeyboardCoversFrom) << "the last field lies under it";
  h.type(login->fieldPWD(), "abc");
  // Scrolled just until the caret and one 14-pt line (17 points) below it show.
  EXPECT_DOUBLE_EQ(caretOnScreen(login->fieldPWD()).maxY() + 17, kKeyboardCoversFrom);
}

TEST_F(AccountScreens, TheSwitchShowsThePassword) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  // The password starts hidden here, while the registration form starts with it showing.
  EXPECT_TRUE(login->fieldPWD()->isSecureTextEntry());
  h.tap(login->switchPWD());
  EXPECT_FALSE(login->fieldPWD()->isSecureTextEntry());
  h.tap(login->switchPWD());
  EXPECT_TRUE(login->fieldPWD()->isSecureTextEntry());
}

TEST_F(AccountScreens, RegisterOpensTheRegistration) {
  auto login = openLogin(LoginViewController::kStyleRoot);
  auto item = login->navigationItem().rightBarButtonItem();
  ASSERT_TRUE(item);
  h.tap(item->customView());
  h.advance(ui::NavigationController::kTransitionDuration);
  auto registration = std::dynamic_pointer_cast<RegisterViewController>(stack->topViewController());
  ASSERT_TRUE(registration);
  EXPECT_TRUE(registration->hidesBottomBarWhenPushed());
  // The registration has no such button itself, so it cannot open a second registration this way.
  EXPECT_FALSE(registration->navigationItem().rightBarButtonItem());
}

// Text within the limit is kept whole, with ideographs counted as two units. Text over it is cut
// to as many characters as the limit, or to half as many for Chinese input: twelve digits against
// 11 leave 11 or 5, and eleven ideographs, 22 units against 20, leave 10.
TEST(InputLimitCut, CutsOnlyWhatIsTooLong) {
  struct Case {
    const char* text;
    std::int64_t limit;
    bool chinese;
    const char* kept;
  } cases[] = {
      {"13800138000", 11, true, "13800138000"},
      {"138001380001", 11, false, "13800138000"},
      {"138001380001", 11, true, "13800"},
      {"中文中文中文中文中文中", 20, true, "中文中文中文中文中文"},
      {"中文中文中文", 11, false, "中文中文中文"},  // 12 units, but the cut keeps 11 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(InputLimit{c.limit}.cut(c.text, c.chinese), c.kept);
  }
}

}  // namespace
