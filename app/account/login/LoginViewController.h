#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/categories/InputLimit.h"
#include "platform/foundation/value.h"
#include "platform/services/location.h"
#include "platform/services/social_login.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"

// Paths and notifications of the login road.
inline constexpr const char* kQQLoginPath = "/velqo/qqlogin";
inline constexpr const char* kWXLoginPath = "/velqo/wxlogin";
// WeChat's user-information query, under AppSettings' WeChat API host.
inline constexpr const char* kWXUserInfoPath = "sns/userinfo";
// The toast of a mobile number that is not one.
inline constexpr const char* kInvalidPhoneText = "请输入11位手机号码";
// The toast of a login request that got no answer.
inline constexpr const char* kLoginTimeoutText = "登录超时，请重试";
// The sex-choice alert of a new QQ or WeChat account.
inline constexpr const char* kChooseSexText = "请选择性别,注册后将不可更改";

// The screen on which a user signs in with a mobile number and a password: the window's root
// while nobody is logged in (style 3), or presented over the main screens by the login check
// (style 1). After a login to the application server it stores the login, reports the user
// online and logs in to the communication service, then either puts the main tab bar in the
// window or closes and answers the login check. The class also carries the login check itself.
// Main thread only.
class LoginViewController : public BaseViewController,
                            public ui::TextFieldDelegate,
                            public services::LocationManagerDelegate,
                            public ui::AlertViewDelegate {
  FOUNDATION_CLASS(LoginViewController)

 public:
  // The continuation of a login check: YES once a login succeeded, NO when the screen closes
  // (also just before the YES of a successful login).
  using LogState = std::function<void(bool loggedIn)>;

  // The root login screen: after a successful login it puts the main tab bar in the window.
  static constexpr int kStyleRoot = 3;
  // Presented by the login check: it closes after a login and answers the check. Every style
  // but kStyleRoot behaves so.
  static constexpr int kStylePresented = 1;
  // Room left under the form above the keyboard, and the slide back when it goes.
  static constexpr double kKeyboardGap = 40;
  static constexpr double kKeyboardHideDuration = 0.35;
  // Length units of the fields.
  static constexpr InputLimit kPhoneLimit{11};
  static constexpr InputLimit kPasswordLimit{20};

  // Holds the callback of the last login check; never shown.
  static std::shared_ptr<LoginViewController> shareInstance();

  // Runs `logInSucess` with YES at once when a user is logged in; else presents a login screen
  // (style 1, in a navigation controller) from `ctrl` (a navigation controller, or a screen in
  // one), whose closing answers NO and whose login answers NO then YES. The callback is kept
  // by the shared instance until the next check.
  static void LogInStateCheckWithCtrl(ui::ViewController& ctrl, LogState logInSucess);

  int logInStytle() const { return logInStytle_; }
  void setLogInStytle(int style) { logInStytle_ = style; }
  const LogState& logState() const { return logState_; }
  void setLogState(LogState state) { logState_ = std::move(state); }

  void viewDidLoad() override;

  // Close: hands NO to the login check, then pops the screen or dismisses its stack.
  void btnLeftClicked() override;
  void btnBack() { btnLeftClicked(); }
  void btnLogClicked();
  void btnFindClicked();
  void btnRegisterClicked();
  void switchChanged();
  // Posts the login; the reply decides.
  void logIn();
  // After every successful login: the online report and the communication login.
  static void logOhterInfo();
  // Calls the callback the shared instance holds, if any.
  static void answerLoginCheck(bool loggedIn);

  // The quick login with an outside account: the outside login, then the application server.
  void btnWXClicked();
  void btnQQClicked();
  // Asks WeChat for the user's union id and sex.
  void getWxInfoWithToken(const std::string& token, const std::string& openId);
  void WXRegisterWithUnionID(const std::string& unionId, const std::string& openId, const std::string& sex);
  void QQRegisterWithUnionID(const std::string& unionId, const std::string& openId, const std::string& sex);
  // The sex-choice alert: "男" or "女" opens the profile form for the outside account.
  void clickedButton(ui::AlertView& alert, int buttonIndex) override;

  // The quick-login panel; none when neither QQ nor WeChat is installed.
  const std::shared_ptr<ui::View>& viewBottom() const { return viewBottom_; }
  const services::SocialAccount& snsAccount() const { return snsAccount_; }
  const std::shared_ptr<ui::AlertView>& alertSex() const { return alertSex_; }

  // The last device position; none until the first one arrives.
  const std::optional<services::Coordinate>& curLocation() const { return curLocation_; }

  // Outlets.
  const std::shared_ptr<ui::ScrollView>& scrollow() const { return scrollow_; }
  const std::shared_ptr<ui::ImageView>& imgHead() const { return imgHead_; }
  const std::shared_ptr<ui::TextField>& fieldName() const { return fieldName_; }
  const std::shared_ptr<ui::TextField>& fieldPWD() const { return fieldPWD_; }
  const std::shared_ptr<ui::Button>& btnLogin() const { return btnLogin_; }
  const std::shared_ptr<ui::Button>& btnForget() const { return btnForget_; }
  const std::shared_ptr<ui::Button>& btnRegister() const { return btnRegister_; }
  const std::shared_ptr<ui::Button>& switchPWD() const { return switchPWD_; }
  const std::shared_ptr<services::LocationManager>& locationManager() const { return locationManager_; }

  // Text fields.
  bool shouldChangeCharacters(ui::TextField& field, foundation::text::Range range,
                              const std::string& replacement) override;
  bool shouldReturn(ui::TextField& field) override;
  // Location.
  void didUpdateLocations(services::LocationManager& manager,
                          const std::vector<services::Coordinate>& locations) override;
  void didFailWithError(services::LocationManager& manager, int code) override;

 protected:
  void loadView() override;
  // What every login screen sets up: the bar, the end of editing, location.
  void setUpScreen();
  // The field's limit; none for a field the screen does not limit.
  virtual std::optional<InputLimit> limitOf(const ui::TextField& field) const;
  // A text change of a field of this screen: a text still too long is cut back, and the caret
  // is scrolled into view when the keyboard would cover it.
  void textDidChange(const foundation::Notification& notification);
  void observeTextChanges(const std::shared_ptr<ui::TextField>& field);
  // The scroll view that makes room for the keyboard and ends editing when tapped.
  void setScrollow(std::shared_ptr<ui::ScrollView> scroll) { scrollow_ = std::move(scroll); }
  // "lat" and "lng" of the last position, or "0" each.
  void putLocation(foundation::Value& parameters) const;

 private:
  void buildForm();
  void onLoginReply(const foundation::Value& reply, bool failed);
  // The steps after every successful login: the user kept, the reports, the window or the check.
  void finishLogin(const foundation::Value& reply);
  void addQuickLoginPanel();
  void postSocialLogin(const char* path, foundation::Value parameters);
  void onSocialLoginReply(const foundation::Value& reply, bool failed);
  void pushThirdProfileForm(std::int64_t sex);
  void endEditingOnTap();
  void observeKeyboard();
  void keyboardWillShow(const foundation::Notification& notification);
  void keyboardWillHide();

  int logInStytle_ = 0;
  LogState logState_;
  std::optional<services::Coordinate> curLocation_;
  std::shared_ptr<services::LocationManager> locationManager_;

  std::shared_ptr<ui::ScrollView> scrollow_;
  std::shared_ptr<ui::ImageView> imgHead_;
  std::shared_ptr<ui::TextField> fieldName_;
  std::shared_ptr<ui::TextField> fieldPWD_;
  std::shared_ptr<ui::Button> btnLogin_;
  std::shared_ptr<ui::Button> btnForget_;
  std::shared_ptr<ui::Button> btnRegister_;
  std::shared_ptr<ui::Button> switchPWD_;

  std::shared_ptr<ui::View> viewBottom_;
  services::SocialAccount snsAccount_;
  std::shared_ptr<ui::AlertView> alertSex_;
};
