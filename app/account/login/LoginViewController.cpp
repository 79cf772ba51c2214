/*
 * Runs the login from the check that asks for it to the work after success. A check either answers
 * at once from the saved login state or presents a new screen, with the caller's callback kept in
 * the shared instance meanwhile. On the screen, keyboard and text observers keep the fields within
 * their limits and in view, and one position is collected to go with the request. Mobile and
 * outside logins send separate requests but meet in finishLogin, which loads the user, reports the
 * online state and then replaces the app's root or closes the screen.
 */
#include "app/account/login/LoginViewController.h"

#include "app/account/login/CaretScroll.h"
#include "app/account/profile/EditPersonInfoVC.h"
#include "app/account/login/FieldLimit.h"
#include "app/account/login/RegisterViewController.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/net/AppServerApi.h"
#include "app/shell/net/CMD5.h"
#include "app/shell/links/ChatLink.h"
#include "app/shell/views/CyHudView.h"
#include "app/shell/views/HYActivityIndicator.h"
#include "app/shell/links/NamedScreens.h"
#include "app/shell/net/NetWorkConnect.h"
#include "app/shell/models/UserModel.h"
#include "platform/base/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/navigation_controller.h"

namespace {

using foundation::Value;

constexpr const char* kInvalidLoginPasswordText = "密码格式有误，请输入6-20个英文字符和数字";
constexpr double kScrollBackDuration = 0.3;
// The room kept under the caret while typing: one line of the 14-point system font.
constexpr double kCaretRoomFontSize = 14;
constexpr double kLocationDistanceFilter = 10;
// "online_kind" of the report after a login: idle, not in a call.
constexpr int kLoginOnlineKind = 1;

}  // namespace

// This instance holds the callback of the latest login check; the screens shown to the user are
// separate objects.
std::shared_ptr<LoginViewController> LoginViewController::shareInstance() {
  return foundation::Shared<LoginViewController>::instance();
}

void LoginViewController::LogInStateCheckWithCtrl(ui::ViewController& ctrl, LogState logInSucess) {
  const bool loggedIn = foundation::UserDefaults::standard().boolFor(kLoginStateKey);
  // Stored even when the user is logged in, because answerLoginCheck reads the callback from the
  // shared instance. It replaces that of an earlier check.
  shareInstance()->setLogState(std::move(logInSucess));
  if (loggedIn) {
    answerLoginCheck(true);
    return;
  }
  auto login = foundation::make<LoginViewController>();
  // Set before the screen is presented, because setUpScreen and finishLogin act on the style.
  login->setLogInStytle(kStylePresented);
  auto stack = foundation::make<ui::NavigationController>(login);
  // A navigation controller presents the login itself; for another screen, the one it stands in
  // does. The login gets a stack of its own, onto which registration, recovery and profile screens
  // can be pushed.
  if (auto* navigation = dynamic_cast<ui::NavigationController*>(&ctrl)) {
    navigation->presentViewController(stack, true);
  } else if (auto navigation = ctrl.navigationController()) {
    navigation->presentViewController(stack, true);
  }
}

void LoginViewController::answerLoginCheck(bool loggedIn) {
  // A copy: the callback may start another check, which replaces the one held.
  const LogState callback = shareInstance()->logState();
  if (callback) callback(loggedIn);
}

void LoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  setUpScreen();
  addItemWithTitle<LoginViewController>("注册", "", &LoginViewController::btnRegisterClicked, false);
  // loadView has made the fields by now; a form without one of them is still accepted, as the null
  // test shows.
  for (const auto& field : {fieldName_, fieldPWD_}) {
    if (!field) continue;
    field->setDelegate(weakSelf<LoginViewController>());
    field->setPlaceholderColor(ui::Color::hex("fe4a7a"));
    observeTextChanges(field);
  }
  // Comes last, after the form and screen are set up, because the panel is placed relative to the
  // form.
  addQuickLoginPanel();
}

void LoginViewController::setUpScreen() {
  view()->setBackgroundColor(ui::Color::white());
  setNavStaus(1, "登录", true);
  // A root screen has nothing to go back to, so it keeps no left button.
  if (logInStytle_ == kStyleRoot) navigationItem().setLeftBarButtonItem(nullptr);
  endEditingOnTap();
  observeKeyboard();
  locationManager_ = foundation::make<services::LocationManager>();
  locationManager_->setDelegate(weakSelf<LoginViewController>());
  locationManager_->setDesiredAccuracy(services::LocationAccuracy::Best);
  locationManager_->setDistanceFilter(kLocationDistanceFilter);
  // Starts with the screen so that a position may be ready by the time the user logs in.
  // didUpdateLocations ends the updates after the first one that arrives.
  locationManager_->requestWhenInUseAuthorization();
  locationManager_->startUpdatingLocation();
}

void LoginViewController::endEditingOnTap() {
  if (!scrollow_) return;
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  std::weak_ptr<LoginViewController> weak = weakSelf<LoginViewController>();
  // The screen owns the view that holds this recognizer, so a strong capture would form a cycle
  // and keep both alive.
  tap->addAction([weak](ui::GestureRecognizer&) {
    auto self = weak.lock();
    if (!self) return;
    self->view()->endEditing(true);
    // Puts the scroll view back to the full size of the root view. Here self is captured strongly,
    // which keeps the screen alive until the animation block is released.
    ui::View::animate(kScrollBackDuration, [self] { self->scrollow_->setFrame(self->view()->bounds()); });
  });
  scrollow_->addGestureRecognizer(tap);
}

void LoginViewController::observeKeyboard() {
  std::weak_ptr<LoginViewController> weak = weakSelf<LoginViewController>();
  auto& center = foundation::NotificationCenter::defaultCenter();
  // Registered with this screen as owner. The handlers still hold it weakly, so one that runs
  // after the screen is gone does nothing.
  center.addObserver(this, ui::notify::kKeyboardWillShow, [weak](const foundation::Notification& notification) {
    if (auto self = weak.lock()) self->keyboardWillShow(notification);
  });
  center.addObserver(this, ui::notify::kKeyboardWillHide, [weak](const foundation::Notification&) {
    if (auto self = weak.lock()) self->keyboardWillHide();
  });
}

void LoginViewController::keyboardWillShow(const foundation::Notification& notification) {
  if (!scrollow_) return;
  const double bottom = foundation::doubleValue(foundation::get(notification.userInfo, "height")) + kKeyboardGap;
  ui::EdgeInsets content = scrollow_->contentInset();
  // Assigned, not added: if the keyboard grows from 216 to 252 points, the second notification
  // replaces the first inset instead of adding to it. The other edges keep their values.
  // scrollToCaret subtracts this inset when it decides whether the caret is hidden.
  content.bottom = bottom;
  scrollow_->setContentInset(content);
  ui::EdgeInsets indicator = scrollow_->scrollIndicatorInsets();
  indicator.bottom = bottom;
  scrollow_->setScrollIndicatorInsets(indicator);
}

void LoginViewController::keyboardWillHide() {
  if (!scrollow_) return;
  // The block needs only the scroll view, so it holds that weakly and not the screen.
  std::weak_ptr<ui::ScrollView> weakScroll = scrollow_;
  ui::View::animate(kKeyboardHideDuration, [weakScroll] {
    auto scroll = weakScroll.lock();
    if (!scroll) return;
    ui::EdgeInsets content = scroll->contentInset();
    // Undoes what keyboardWillShow set, for the bottom edge alone.
    content.bottom = 0;
    scroll->setContentInset(content);
    ui::EdgeInsets indicator = scroll->scrollIndicatorInsets();
    indicator.bottom = 0;
    scroll->setScrollIndicatorInsets(indicator);
  });
}

void LoginViewController::observeTextChanges(const std::shared_ptr<ui::TextField>& field) {
  std::weak_ptr<LoginViewController> weak = weakSelf<LoginViewController>();
  field_limit::observeChanges(this, field, [weak](const foundation::Notification& notification) {
    if (auto self = weak.lock()) self->textDidChange(notification);
  });
}

// Tells the fields apart by address, so a field that was never made matches nothing. No value
// means that the field has no limit.
std::optional<InputLimit> LoginViewController::limitOf(const ui::TextField& field) const {
  if (&field == fieldName_.get()) return kPhoneLimit;
  if (&field == fieldPWD_.get()) return kPasswordLimit;
  return std::nullopt;
}

// The first of two checks: it can refuse an edit before it happens. textDidChange then cuts what
// still ended up too long, such as composed text once it is committed.
bool LoginViewController::shouldChangeCharacters(ui::TextField& field, foundation::text::Range range,
                                                 const std::string& replacement) {
  const auto limit = limitOf(field);
  return !limit || limit->allows(field.text(), range, replacement);
}

void LoginViewController::textDidChange(const foundation::Notification& notification) {
  auto field = std::dynamic_pointer_cast<ui::TextField>(notification.sender);
  if (!field) return;
  if (const auto limit = limitOf(*field)) field_limit::cutAfterChange(*field, *limit);
  if (scrollow_) {
    // Read after the cut, so that the caret's place fits the text that stays. The line height is
    // the room kept free below it.
    caret_scroll::scrollToCaret(*scrollow_, *field, field->caretRect(), ui::Font::system(kCaretRoomFontSize).lineHeight());
  }
}

bool LoginViewController::shouldReturn(ui::TextField& field) {
  if (&field == fieldName_.get()) {
    // Return on the number moves to the password, and on the password it does the same as a tap on
    // the login button, checks included.
    if (fieldPWD_) fieldPWD_->becomeFirstResponder();
  } else if (&field == fieldPWD_.get()) {
    btnLogClicked();
  }
  return true;
}

void LoginViewController::switchChanged() {
  if (!switchPWD_ || !fieldPWD_) return;
  switchPWD_->setSelected(!switchPWD_->isSelected());
  // Follows the new state of the switch. The form starts with the switch unselected and the text
  // hidden, so the first tap selects it and shows the password.
  fieldPWD_->setSecureTextEntry(!switchPWD_->isSelected());
}

void LoginViewController::didUpdateLocations(services::LocationManager& manager,
                                             const std::vector<services::Coordinate>& locations) {
  if (locations.empty()) return;
  // The last entry of the batch is taken, and one batch is enough: updates stop here and the
  // position is kept for later requests.
  curLocation_ = locations.back();
  manager.stopUpdatingLocation();
}

void LoginViewController::didFailWithError(services::LocationManager&, int code) {
  // A failure is only logged. The login does not depend on a position, as putLocation has values
  // for its absence.
  foundation::log("location failed: %d", code);
}

// Adds "lat" and "lng" in both cases: numbers if a position has arrived, otherwise the text "0",
// so a login never waits for one.
void LoginViewController::putLocation(Value& parameters) const {
  if (curLocation_) {
    parameters["lat"] = curLocation_->latitude;
    parameters["lng"] = curLocation_->longitude;
  } else {
    parameters["lat"] = "0";
    parameters["lng"] = "0";
  }
}

void LoginViewController::btnLogClicked() {
  const std::string phone = fieldName_ ? fieldName_->text() : "";
  const std::string password = fieldPWD_ ? fieldPWD_->text() : "";
  // The number is checked first, so if both entries are invalid only its message shows. Nothing is
  // sent until both pass.
  if (!AppGeneral::isValidPhone(phone)) {
    CyHudView::showMessage(kInvalidPhoneText);
    return;
  }
  if (!AppGeneral::isValidPassWord(password)) {
    CyHudView::showMessage(kInvalidLoginPasswordText);
    return;
  }
  logIn();
}

// Reads the fields again and checks nothing itself; btnLogClicked has done so. The password goes
// out as its lower-case, 32-digit MD5 text, and the token only if there is one.
void LoginViewController::logIn() {
  HYActivityIndicator::startActivityAnimation(*view());
  Value parameters{{"mobile", fieldName_ ? fieldName_->text() : ""},
                   {"pwd", CMD5::md532BitLower(fieldPWD_ ? fieldPWD_->text() : "")}};
  if (const std::string& token = AppGeneral::sharedInstance()->token(); !token.empty()) parameters["token"] = token;
  putLocation(parameters);
  std::weak_ptr<LoginViewController> weak = weakSelf<LoginViewController>();
  NetWorkConnect::manager()->postDataWith(parameters, kLoginPath,
                                          [weak](const Value& reply, const std::optional<net::Error>& error) {
                                            if (auto self = weak.lock()) self->onLoginReply(reply, error.has_value());
                                          });
}

void LoginViewController::onLoginReply(const Value& reply, bool failed) {
  // Keeps the screen alive to the end of the method, as in onSocialLoginReply.
  auto keepAlive = self<LoginViewController>();
  if (failed) {
    // One message serves each kind of network error; only the fact of a failure is passed in.
    CyHudView::showMessage(kLoginTimeoutText);
    return;
  }
  const auto result = replyResult(reply);
  // The profile has to be completed first, so the login state is not saved. Unlike the outside
  // login, this form is given no account or sex.
  if (result == kResultProfileIncomplete) {
    if (auto navigation = navigationController()) {
      navigation->pushViewController(foundation::make<EditPersonInfoVC>(), true);
    }
    return;
  }
  if (result != kResultSuccess) return;
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
  UserModel::SaveLogIN(true);
  UserModel::setPsw(fieldPWD_ ? fieldPWD_->text() : "");
  foundation::UserDefaults::standard().synchronize();
  finishLogin(reply);
}

void LoginViewController::finishLogin(const Value& reply) {
  auto user = UserModel::modelObjectWithDictionary(reply);
  // Both callers have checked the reply already; the model is tested as well, so that the current
  // user is replaced only by one that itself reports success. This comes before the report and the
  // timer, which then start with the new user in place.
  if (resultCode(user->result()) == kResultSuccess) UserModel::reloadWithModel(*user);
  logOhterInfo();
  AppGeneral::sharedInstance()->reStartTimer();
  // As the root, this screen is not closed but gives way to the app's new root controller, and no
  // login check is answered.
  if (logInStytle_ == kStyleRoot) {
    AppGeneral::sharedInstance()->setUpAppdelegateRootCtrl(false);
    return;
  }
  btnLeftClicked();
  answerLoginCheck(true);
}

void LoginViewController::logOhterInfo() {
  Value report{{"state", "1"},
               {"online_kind", kLoginOnlineKind},
               {"push_opened", AppGeneral::sharedInstance()->isClosePush() ? 0 : 1}};
  // No callback is passed, so the outcome of the report does not affect the login.
  NetWorkConnect::manager()->postDataWith(report, kOnlineStatePath, nullptr);
  ChatLink::current()->logIn();
}

void LoginViewController::btnLeftClicked() {
  // The callback or the base class may release the screen, so it is held until both calls have
  // returned.
  auto keepAlive = self<LoginViewController>();
  // Leaving by the left button counts as not logged in, and the check is answered before the base
  // class handles the button.
  answerLoginCheck(false);
  BaseViewController::btnLeftClicked();
}

void LoginViewController::btnFindClicked() {
  // The screen is made from its name, which may yield nothing; in that case, or without a
  // navigation controller, the tap has no effect.
  auto recovery = shell::makeScreen("SettingPSWViewController");
  auto navigation = navigationController();
  if (recovery && navigation) navigation->pushViewController(recovery, true);
}

// Serves both the link in the form and the item in the navigation bar.
void LoginViewController::btnRegisterClicked() {
  auto navigation = navigationController();
  if (!navigation) return;
  auto registration = foundation::make<RegisterViewController>();
  // Has to be set before the push to take effect for it.
  registration->setHidesBottomBarWhenPushed(true);
  navigation->pushViewController(registration, true);
}
