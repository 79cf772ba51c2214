#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/net/NetWorkConnect.h"
#include "platform/base/object.h"
#include "platform/base/timer.h"
#include "platform/foundation/observable.h"
#include "platform/foundation/value.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/animation.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/button.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/layer.h"
#include "platform/ui/tab_bar_controller.h"

class CusTabBarController;
namespace ui {
class NavigationController;
}  // namespace ui

// Notifications the shell posts.
inline constexpr const char* kNotificationAcceptNotice = "NOTIFICATION_ACCEPT_NOTICE";
inline constexpr const char* kNotificationRefreshDriftBottleCount = "NOTIFICATION_REFREASH_DRIFTBOTTLE_COUNT";
inline constexpr const char* kNotificationRefreshHomeList = "NOTIFICATION_REFREASH_HOME_LIST";
// Posted after a follow or unfollow succeeded (the person page, the call screens).
inline constexpr const char* kNotificationRefreshFriendList = "NOTIFICATION_REFREASH_FRIEND_LIST";
// Posted when the own user record changed on the server (login, profile, VIP, wallet): the
// screens that show it fetch it again.
inline constexpr const char* kNotificationGetUserInfo = "NOTIFICATION_GET_USER_INFO";
// Posted when a house changed (renamed, furnished, a partner invited): the house detail reloads.
inline constexpr const char* kNotificationRefreshHouseDetail = "NOTIFICATION_REFREASH_HOUSE_DETAIL";
// Posted when another user's details changed (followed, blacklisted): their page reloads.
inline constexpr const char* kNotificationRefreshUserDetails = "NOTIFICATION_REFREASH_USER_DETAILS";
// Posted when the user's blacklist changed: the blacklist screen reloads.
inline constexpr const char* kNotificationRefreshBlackList = "NOTIFICATION_REFREASH_BLACK_LIST";
// User-defaults key marking a QQ or WeChat login.
inline constexpr const char* kLoginThirdPlatformKey = "LOGIN_THIRD_PLATFORM";

// The app-wide object of the app layer: one shared instance with the app's state and, as
// class-level operations, the toolbox that every screen uses. The shared instance is the main
// tab bar's delegate. The class is large, so each concern has a section here and a file of
// its own:
//   AppGeneral.cpp             the shared instance and its state
//   AppGeneral+Scrambler.cpp   request and reply body scrambling
//   AppGeneral+Toolbox.cpp     text measuring, numbers and texts, display lookups, remote
//                              configuration values, the peer cache and the share token
//   AppGeneral+Checks.cpp      input checks
//   AppGeneral+Dates.cpp       relative times, ages and per-day keys
//   AppGeneral+Views.cpp       the toast, ready-made views and actions, the fly-to animation
//   AppGeneral+Root.cpp        the window's root, the tab bar's delegate and its marks
//   AppGeneral+Session.cpp     logout, silent login, the account-disabled alert, profile
//                              completion, online-state reports and their timer
// Main thread, except where an operation says otherwise.
class AppGeneral : public foundation::Object, public ui::TabBarControllerDelegate, public ui::AnimationDelegate {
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
  bool isClosePush() const { return isClosePush_.get(); }
  void setIsClosePush(bool closed) { isClosePush_.set(closed); }
  // Hears every set of it, with the new and the old value, until the observation ends.
  [[nodiscard]] foundation::Observation observeIsClosePush(std::function<void(bool newValue, bool oldValue)> observer) {
    return isClosePush_.observe(std::move(observer));
  }
  // The number of the tab the user last chose; nothing reads it.
  std::int64_t selectIndex() const { return selectIndex_; }
  void setSelectIndex(std::int64_t index) { selectIndex_ = index; }

  // --- Body scrambler, with the constants of AppSettings (see BodyScrambler). Any thread. ---

  // The value of the form field "p" for a query text.
  static std::string encodingGTM(std::string_view text);
  // The text that was scrambled. A text too short to be scrambled comes back unchanged; one
  // that does not unscramble gives nothing.
  static std::optional<std::string> decodingGTM(std::string_view text);

  // --- Toolbox: text measuring (system font of the given size; sizes in points) ---

  // The width of the text on one line.
  static double getTextWidth(std::string_view text, double fontSize);
  // The height of the text wrapped to the width.
  static double sizeAutoline(std::string_view text, double fontSize, double width);
  // The same with the shared paragraph style, set to that line spacing.
  static double sizeAutoline(std::string_view text, double fontSize, double width, double lineSpace);
  // The text carrying the shared paragraph style, set to that line spacing, over its length.
  static ui::AttributedString attributeString(std::string text, double lineSpace);
  // The length in UTF-16 units, each CJK ideograph (U+4E00 to U+9FA5) counted twice.
  static std::int64_t lenghtWithString(std::string_view text);
  // The one paragraph style of the line-spacing helpers: the latest spacing asked for is the
  // one it carries, in every text that holds it.
  const std::shared_ptr<ui::ParagraphStyle>& paragraphStyle();

  // --- Toolbox: input checks (the pattern must match the whole text). Any thread. ---

  // A mainland mobile number: 11 digits beginning 13, 14, 15 (not 154), 17 or 18.
  static bool isValidPhone(std::string_view value);
  // A payout account: a mobile number or a lower-case e-mail address.
  static bool isValidAlipay(std::string_view value);
  // An amount of at most 7 integer digits and 2 decimals (the empty text passes).
  static bool isEffectiveFloat(std::string_view text);
  // 6 to 20 letters and digits, neither all digits nor all letters.
  static bool isValidPassWord(std::string_view text);
  // An SMS code of 6 to 20 digits and "@".
  static bool isValidVerificationCocde(std::string_view text);
  // Whether some character of the text is an emoji.
  static bool stringContainsEmoji(std::string_view text);

  // --- Toolbox: dates, times and per-day counters (the device's zone and locale) ---

  // "刚刚", "%d秒前", "一分钟前", "%d分钟前", "一小时前", "%d小时前", then "昨天 HH:mm", "MM-dd"
  // or "yyyy-MM-dd", for a "yyyy-MM-dd HH:mm:ss" text ("/" removed first), future or past.
  static std::string timeAgo(std::string_view date);
  // Whole seconds from now to that "yyyy-MM-dd HH:mm:ss" moment, positive in the future; 0
  // when the text does not parse.
  static std::int64_t dateReductionofdate(std::string_view date);
  // "%ld岁" with the whole years since a "yyyy-MM-dd" birthday (never negative); "未知" for "".
  static std::string getPerSonAge(std::string_view birthday);
  // The time strip of a chat row, for milliseconds since 1970: "今天 HH:mm:ss", "昨天 HH:mm:ss",
  // "MM-dd HH:mm:ss" within this year, else "yyyy-MM-dd HH:mm:ss".
  static std::string messageTimeText(std::int64_t milliseconds);
  // Seconds since 1970, fraction cut off, in decimal.
  static std::string getUnixStr();
  // Per-day user-defaults keys of the logged-in user: "<user id>_<yyyy-MM-dd>", the shake
  // counter "<user id>_SHAKECOUNT_<yyyy-MM-dd>" and the house counter
  // "<user id>_<yyyy-MM-dd>_HOUSE_COUNT", dated today.
  static std::string getCurrentDate();
  static std::string getShakeTag();
  static std::string getHouseTag();

  // --- Toolbox: numbers, texts and JSON ---

  // "0" for zero; else two decimals, a trailing ".00" dropped (12, 12.50).
  static std::string setStrValue(double value);
  // With "%" appended when it has none, and a final ".00%" made "%".
  static std::string getpercent(std::string_view text);
  // "未知" for 0 or less, "%.2f m" below 1000 metres, else "%.2f km".
  static std::string getDistance(double metres);
  // The parts between ","; nothing for the empty text.
  static std::optional<std::vector<std::string>> arrayTags(std::string_view tags);
  static std::string dictionaryToJson(const foundation::Value& dictionary);
  // The JSON text's value; nothing for an empty text or one that does not parse.
  static std::optional<foundation::Value> dictionaryWithJsonString(std::string_view json);

  // --- Toolbox: display lookups ---

  // The picture of a house: "modern_", "chiniese_" or "european_" by style kind 1, 2 or 3,
  // then the level clamped to 1...11.
  static std::string getHousePicWithKind(std::string_view kind, std::int64_t level);
  // {"KEY_IMG_LEVEL": "lv<level, at least 1>", "KEY_IMG_VIP": "vip_list",
  //  "KEY_NAMECOLOR_TYPE": "ff0000" for a VIP, else "3c3f41"}.
  static foundation::Value dicUserWithLevel(std::int64_t level, std::int64_t vipLevel);
  // {"KEY_START_FLOAT", "KEY_END_FLOAT"}: the gaps above and below a row of a list of `count`
  // rows; nothing for an index outside the list.
  static std::optional<foundation::Value> getStateWithAllNum(std::int64_t count, std::int64_t index);
  // The screen's width over 320.
  static double ProportionDevice();

  // --- Toolbox: remote configuration values ---

  // The remote configuration value "CloseVersion", or the running version when it is empty.
  static std::string closeVersion();
  // The communication account of the system assistant: "voipID" of the remote configuration
  // value "IMDetails" when there is one, else the built-in account.
  static std::string MarIMVoipNum();

  // --- Toolbox: chat peers and shared links ---

  // Keeps a chat peer's head image, nickname and sex (texts; empty ones left out) under
  // "SID" + the session id in user defaults.
  static void storePersonHeadUrl(const std::string& headUrl, const std::string& nickName, const std::string& sex,
                                 const std::string& sessionId);
  // {"sid", "url", "name", "sex"} as stored; nothing when none is.
  static std::optional<foundation::Value> dicWithSessionID(const std::string& sessionId);
  // The scrambled query (app id, version, user id, share type, time) a share link carries.
  static std::string getBase64ShareType(const std::string& shareType);

  // --- Toolbox: views and actions (AppGeneral+Views.cpp) ---

  // A text-only HUD over the key window for `delay` seconds; closes an open popup panel
  // (tag 2000) first. Nothing for an empty text. Toasts may overlap.
  static void showMessage(const std::string& text, double delay);
  // Empty-state views: a picture over a centred line of text.
  static std::shared_ptr<ui::View> DefaultMessage(const std::string& text);
  static std::shared_ptr<ui::View> DefaultNormalMessage(const std::string& text, double width);
  static std::shared_ptr<ui::Button> buttonWithFrame(ui::Rect frame);
  // Dials with the system's confirmation; on a device that cannot call, a toast says so.
  static void callPhone(const std::string& number, ui::View& host);
  // Disables the button for 0.3 s against double taps.
  static void resetButton(const std::shared_ptr<ui::Button>& button);
  // Flies a 20 x 20 picture from `start` to `end` along a curve over `superLayer` (0.8 s),
  // then calls `complete` once and lets it go. One flight is tracked at a time.
  static void addAnimationWithCenter(ui::Point center, ui::Point start, ui::Point end, std::shared_ptr<ui::Image> image,
                                     ui::Layer& superLayer, std::function<void()> complete);
  void animationDidStop(ui::Animation& animation, bool finished) override;
  void move(ui::Layer& layer);
  // Does nothing.
  static void toDetailPushInfo(const foundation::Value& payload, ui::NavigationController* navigation);
  // Keeps the count and shows it on the main tab bar.
  void addShopingGoods(std::int64_t count);
  std::int64_t goodCount() const { return goodCount_; }
  foundation::Value& dicAddress() { return dicAddress_; }
  const std::shared_ptr<ui::Layer>& layerAnimation() const { return layerAnimation_; }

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
  // Reports online with that kind; the reply goes to the completion last given here, which is
  // held until no such report waits for its reply.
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
  foundation::Observable<bool> isClosePush_{false};
  std::int64_t selectIndex_ = 0;
  NetWorkConnect::Result result_;
  int onlineKindReports_ = 0;
  std::shared_ptr<foundation::Timer> timer_;
  bool isPlayRadom_ = false;
  std::int64_t buyHouseCoin_ = 0;
  std::shared_ptr<ui::AlertView> alertEmergency_;
  std::shared_ptr<ui::ParagraphStyle> paragraphStyle_;
  foundation::Value dicAddress_ = foundation::Value::object();
  std::int64_t goodCount_ = 0;
  std::shared_ptr<ui::Layer> layerAnimation_;
  std::function<void()> animationComplete_;
};
