#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/NetWorkConnect.h"
#include "platform/base/object.h"
#include "platform/base/timer.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/tab_bar_controller.h"

class CusTabBarController;

// Notifications the shell posts.
inline constexpr const char* kNotificationAcceptNotice = "NOTIFICATION_ACCEPT_NOTICE";
inline constexpr const char* kNotificationRefreshDriftBottleCount = "NOTIFICATION_REFREASH_DRIFTBOTTLE_COUNT";
inline constexpr const char* kNotificationRefreshHomeList = "NOTIFICATION_REFREASH_HOME_LIST";
// User-defaults key marking a QQ or WeChat login.
inline constexpr const char* kLoginThirdPlatformKey = "LOGIN_THIRD_PLATFORM";

// The app-wide object of the app layer: one shared instance with the app's state and, as
// class-level operations, the toolbox that every screen uses. The shared instance is the main
// tab bar's delegate. The class is large, so each concern has a section here and a file of
// its own:
//   AppGeneral.cpp             the shared instance and its state
//   AppGeneral+Scrambler.cpp   request and reply body scrambling
//   AppGeneral+Toolbox.cpp     text measuring, per-day keys, remote configuration values, JSON
//   AppGeneral+Root.cpp        the window's root, the tab bar's delegate and its marks
//   AppGeneral+Session.cpp     logout, silent login, the account-disabled alert, profile
//                              completion, online-state reports and their timer
// Main thread, except where an operation says otherwise.
class AppGeneral : public foundation::Object, public ui::TabBarControllerDelegate {
  FOUNDATION_CLASS(AppGeneral)

 public:
  // --- The shared instance and its state ---

  // Made on first use, exactly once even under concurrent first calls (any thread).
  static std::shared_ptr<AppGeneral> sharedInstance();

  // The push token as text, sent with logins and registrations; "" while unknown.
  const std::string& token() const { return token_; }
  void setToken(std::string token) { token_ = std::move(token); }
  // Whether the QQ app is installed; refreshed at every activation.
  bool isInstallQQ() const { return isInstallQQ_; }
  void setIsInstallQQ(bool installed) { isInstallQQ_ = installed; }
  // Whether the user has switched the app's notifications off (set by the messages tab).
  bool isClosePush() const { return isClosePush_; }
  void setIsClosePush(bool closed) { isClosePush_ = closed; }
  // The number of the tab the user last chose; nothing reads it.
  std::int64_t selectIndex() const { return selectIndex_; }
  void setSelectIndex(std::int64_t index) { selectIndex_ = index; }

  // --- Body scrambler, with the constants of AppSettings (see BodyScrambler). Any thread. ---

  // The value of the form field "p" for a query text.
  static std::string encodingGTM(std::string_view text);
  // The text that was scrambled. A text too short to be scrambled comes back unchanged; one
  // that does not unscramble gives nothing.
  static std::optional<std::string> decodingGTM(std::string_view text);

  // --- Toolbox ---

  // The width of the text on one line in the system font of that size.
  static double getTextWidth(std::string_view text, double fontSize);
  // The height of the text wrapped to the width in the system font of that size.
  static double sizeAutoline(std::string_view text, double fontSize, double width);
  // The remote configuration value "CloseVersion", or the running version when it is empty.
  static std::string closeVersion();
  // The JSON text's value; nothing for an empty text or one that does not parse.
  static std::optional<foundation::Value> dictionaryWithJsonString(std::string_view json);
  // Per-day user-defaults keys of the logged-in user: "<user id>_<yyyy-MM-dd>", the shake
  // counter "<user id>_SHAKECOUNT_<yyyy-MM-dd>" and the house counter
  // "<user id>_<yyyy-MM-dd>_HOUSE_COUNT", dated today.
  static std::string getCurrentDate();
  static std::string getShakeTag();
  static std::string getHouseTag();

  // --- The window's root and the main tab bar ---

  // The login screen in a navigation controller (yes) or a new main tab bar (no) becomes the
  // root of the app delegate's window; the old root is released.
  void setUpAppdelegateRootCtrl(bool showLogin);
  // The tab bar's delegate: records the number of the tab root the user chose, and refreshes
  // the find tab's drift bottles or counts a visit to the rankings. Always yes.
  bool shouldSelect(ui::TabBarController& tabs, ui::ViewController& candidate) override;
  void didSelect(ui::TabBarController& tabs, ui::ViewController& candidate) override;
  // Selects a tab of the main tab bar.
  void setCusTabbarSelectIndex(std::int64_t index);
  // Refreshes the messages tab's unread mark and the find tab's red point.
  static void addNotice();
  // Shows or clears the find tab's red point.
  static void showFindFlag(bool show);
  // Whether some conversation has unread messages (a yes or no, not a count).
  static bool getNoticeCount();
  // The bool under "CLOSE_ALERT".
  static bool getCloseState();
  // Whether a random-call screen is open on the messages tab's stack.
  bool isHavePhone();
  // Takes the messages tab's stack back to its root, without animation.
  void clearVoipCall();
  // The main tab bar when it is the window's root, else null.
  static std::shared_ptr<CusTabBarController> rootTabBar();

  // --- Session lifecycle ---

  // Ends the user's stay: the login flags go, the communication client logs out, the online
  // timer stops and the login screen becomes the window's root. It sends no offline report:
  // its callers do, where they want one.
  static void LogOut();
  // The silent login after a registration: posts the number, the password as given and the
  // push token (when known) to "velqo/login/"; on success only the login flag is stored.
  static void loginWithPhone(const std::string& phone, const std::string& pwd);
  // The account-disabled alert: made once, shown unless it is up already.
  static void showEmergency();
  // Over the main tab bar: presents the profile form to be completed when logged in, else
  // logs out and reports offline. Nothing while the login screen is the root.
  static void toEditPersonInfo();
  // The online timer's action: stops the timer once logged out, else reports online and has
  // the home list reload on success.
  void userOnline();
  // Reports online with that kind; the reply goes to the completion last given here.
  void userOnlineKind(std::int64_t kind, NetWorkConnect::Result result);
  // Reports offline; the reply is not looked at.
  static void userOffline();
  // Stops the online timer and, while logged in, starts a new one that reports every
  // kOnlineReportInterval seconds, the first one interval from now.
  void reStartTimer();
  void closeTimer();
  bool isOnlineTimerRunning() const { return timer_ != nullptr; }

  static constexpr double kOnlineReportInterval = 360;

  // Set by the call screens when a random call starts or its screen closes.
  bool isPlayRadom() const { return isPlayRadom_; }
  void setIsPlayRadom(bool playing) { isPlayRadom_ = playing; }
  // The coin price of the house on offer, from the house list's reply.
  std::int64_t buyHouseCoin() const { return buyHouseCoin_; }
  void setBuyHouseCoin(std::int64_t coins) { buyHouseCoin_ = coins; }
  const std::shared_ptr<ui::AlertView>& alertEmergency() const { return alertEmergency_; }

 private:
  std::string token_;
  bool isInstallQQ_ = false;
  bool isClosePush_ = false;
  std::int64_t selectIndex_ = 0;
  NetWorkConnect::Result result_;
  std::shared_ptr<foundation::Timer> timer_;
  bool isPlayRadom_ = false;
  std::int64_t buyHouseCoin_ = 0;
  std::shared_ptr<ui::AlertView> alertEmergency_;
};
