/*
 * Keeps the data of the chat login and runs login and logout. Settings and profile go to the user
 * defaults and the password to the keychain, while the app configuration and a few flags stay in
 * memory. logIn checks the remote configuration, stores the login data, opens the user's chat
 * store and then hands over to the client, whose answer is posted and, on success, stores the user
 * name. That name also prefixes the key of every profile entry, so the profile belongs to
 * whichever account is stored at the moment of the call.
 */
#include "app/chat/DemoGlobalClass.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVPersonInfo.h"
#include "app/shell/ChatNotifications.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/CallsVoIP.h"
#include "app/shell/UserModel.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/plist.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/keychain.h"
#include "platform/services/remote_config.h"
#include "servicecore/source/qverrors.h"

namespace {

foundation::UserDefaults& chatDefaults() { return foundation::UserDefaults::standard(); }

void storeChatDefault(const std::string& key, foundation::Value value) {
  chatDefaults().set(key, std::move(value));
  chatDefaults().synchronize();
}

// Parses the parameter anew on each call, so logIn sees its current value, while appinfoDic_ keeps
// what the last readAppConfig found.
std::optional<foundation::Value> imDetails() {
  return AppGeneral::dictionaryWithJsonString(services::RemoteConfig::shared().value(kIMDetailsParameter));
}

// A missing or null entry becomes nullopt, which keeps "not configured" apart from an empty text.
std::optional<std::string> appConfigText(const foundation::Value& config, const char* key) {
  const auto& value = foundation::get(config, key);
  if (value.is_null()) return std::nullopt;
  return foundation::textOf(value);
}

}  // namespace

std::shared_ptr<DemoGlobalClass> DemoGlobalClass::sharedInstance() {
  return foundation::Shared<DemoGlobalClass>::instance();
}

void DemoGlobalClass::didInit() {
  interphoneArray_.clear();
  readAppConfig();
}

void DemoGlobalClass::readAppConfig() {
  const std::string copy = foundation::files::documentsDir() + "/" + kAppConfigResource + ".plist";
  if (!foundation::files::exists(copy)) {
    const std::string source = foundation::Bundle::main().pathForResource(kAppConfigResource, "plist");
    if (!source.empty()) foundation::files::copy(source, copy);  // a failed copy reads as nothing
  }
  // The remote object replaces the file as a whole; nothing is merged, so a key it lacks is not
  // looked up in the plist.
  if (auto details = imDetails()) {
    appinfoDic_ = std::move(*details);
    return;
  }
  // Cleared first, so that an unreadable or malformed copy leaves no values from an earlier read
  // behind.
  appinfoDic_ = foundation::Value();
  if (const auto text = foundation::files::read(copy)) {
    if (auto list = foundation::plist::read(*text)) appinfoDic_ = std::move(*list);
  }
}

std::optional<std::string> DemoGlobalClass::appKey() const {
  auto key = appConfigText(appinfoDic_, "appKey");
  foundation::log("appconfig appkey=%@", key ? *key : std::string("(null)"));
  return key;
}

std::optional<std::string> DemoGlobalClass::appToken() const {
  auto token = appConfigText(appinfoDic_, "appToken");
  // Logs only whether a token is present, never its text.
  foundation::log("appconfig apptoken=%@", token ? "(set)" : "(null)");
  return token;
}

std::string DemoGlobalClass::userName() const { return chatDefaults().stringFor(kUserDefaultUsernameKey); }

// nullopt removes the key, while an empty string is stored as a value of its own.
void DemoGlobalClass::setText(const std::string& key, const std::optional<std::string>& value) {
  if (!value) {
    chatDefaults().remove(key);
    chatDefaults().synchronize();
    return;
  }
  storeChatDefault(key, *value);
}

void DemoGlobalClass::setUserName(const std::optional<std::string>& name) { setText(kUserDefaultUsernameKey, name); }

std::string DemoGlobalClass::userPassword() const {
  return services::Keychain::read(kChatSecretService, kChatPasswordAccount).value_or("");
}

void DemoGlobalClass::setUserPassword(const std::optional<std::string>& password) {
  if (!password) {
    services::Keychain::remove(kChatSecretService, kChatPasswordAccount);
    return;
  }
  // Update comes first because an entry normally exists from an earlier login; only NotFound leads
  // to an add, so one account never needs two entries.
  if (services::Keychain::update(kChatSecretService, kChatPasswordAccount, *password) ==
      services::KeychainStatus::NotFound) {
    services::Keychain::add(kChatSecretService, kChatPasswordAccount, *password);
  }
}

std::uint64_t DemoGlobalClass::loginAuthType() const {
  const std::uint64_t type = chatDefaults().unsignedFor(kUserDefaultLoginAuthTypeKey);
  return type == 0 ? 1 : type;
}

void DemoGlobalClass::setLoginAuthType(std::uint64_t type) { storeChatDefault(kUserDefaultLoginAuthTypeKey, type); }

// With the user name "1001", "_UserSex" becomes "1001_UserSex". The name is read on every call, so
// a value set before a login succeeds is filed under the name stored until then.
std::string DemoGlobalClass::profileKey(const char* suffix) const { return userName() + suffix; }

std::string DemoGlobalClass::nickName() const { return chatDefaults().stringFor(profileKey("_nickName")); }
void DemoGlobalClass::setNickName(const std::optional<std::string>& name) { setText(profileKey("_nickName"), name); }
std::int64_t DemoGlobalClass::sex() const { return chatDefaults().integerFor(profileKey("_UserSex")); }
void DemoGlobalClass::setSex(std::int64_t sex) { storeChatDefault(profileKey("_UserSex"), sex); }
std::string DemoGlobalClass::birth() const { return chatDefaults().stringFor(profileKey("_UserBirth")); }
void DemoGlobalClass::setBirth(const std::optional<std::string>& birth) { setText(profileKey("_UserBirth"), birth); }
std::string DemoGlobalClass::sign() const { return chatDefaults().stringFor(profileKey("_UserSign")); }
void DemoGlobalClass::setSign(const std::optional<std::string>& sign) { setText(profileKey("_UserSign"), sign); }
std::uint64_t DemoGlobalClass::dataVersion() const { return chatDefaults().unsignedFor(profileKey("_UserDataVer")); }
void DemoGlobalClass::setDataVersion(std::uint64_t version) { storeChatDefault(profileKey("_UserDataVer"), version); }

bool DemoGlobalClass::isMessageSound() const {
  // boolFor alone could not tell a missing key from a stored false, so absence is tested first and
  // counts as on. isPlayEar needs no such test, as its default is off.
  return chatDefaults().object(kMessageSoundKey).is_null() || chatDefaults().boolFor(kMessageSoundKey);
}
void DemoGlobalClass::setIsMessageSound(bool on) { storeChatDefault(kMessageSoundKey, on); }
bool DemoGlobalClass::isMessageShake() const {
  return chatDefaults().object(kMessageShakeKey).is_null() || chatDefaults().boolFor(kMessageShakeKey);
}
void DemoGlobalClass::setIsMessageShake(bool on) { storeChatDefault(kMessageShakeKey, on); }
bool DemoGlobalClass::isPlayEar() const { return chatDefaults().boolFor(kPlayVoiceEarKey); }
void DemoGlobalClass::setIsPlayEar(bool on) { storeChatDefault(kPlayVoiceEarKey, on); }

// A false result means that no login was started and no connection notice follows, so a caller
// must not wait for one. A true result says only that the request went out; success or failure
// arrives with the notice.
bool DemoGlobalClass::logIn() {
  const auto details = imDetails();
  if (details && foundation::longLongValue(foundation::get(*details, "isCloseIM")) == 1) {
    logOut();
    return false;
  }
  // The trimmed id is used for the account, the store and the saved user name alike, so stray
  // blanks cannot split one user into two.
  const std::string id = foundation::text::trim(UserModel::sharedInstance()->userID());
  if (id.empty()) return false;

  const auto global = sharedInstance();
  global->setLoginAuthType(1);
  auto info = foundation::make<QVLoginInfo>();
  info->setUsername(id);
  info->setUserPassword(id);
  info->setAppKey(global->appKey().value_or(""));
  info->setAppToken(global->appToken().value_or(""));
  info->setAuthType(global->loginAuthType());
  info->setMode(1);
  global->setUserPassword(id);

  const auto store = DeviceDBHelper::sharedInstance();
  // Runs before the client answers, so the user's store is opened even if the login then fails.
  if (store->userName() != id) store->openDataBasePath(id);

  // The id is captured by value because the answer may come after this method has returned. The
  // notice is posted for success and failure alike, and before the user name is stored, so an
  // observer that runs during the post still reads the earlier name.
  QVDevice::sharedInstance()->login(info, [id](const QVError& error) {
    foundation::NotificationCenter::defaultCenter().post(kNotificationConnected, chatErrorValue(error));
    if (error.errorCode() != kAnswerOk) return;
    sharedInstance()->setUserName(id);
    // Passes the app's nickname on to the service; nothing depends on the answer, which is
    // ignored.
    auto person = foundation::make<QVPersonInfo>();
    person->setNickName(UserModel::sharedInstance()->nicename());
    QVDevice::sharedInstance()->setPersonInfo(person, [](const QVError&, std::shared_ptr<QVPersonInfo>) {});
  });
  return true;
}

void DemoGlobalClass::logOut() {
  // Until the client answers, userName() still gives the old account and profile keys still
  // resolve to it. The profile entries themselves stay, and are found again once the same name is
  // stored.
  QVDevice::sharedInstance()->logout([](const QVError&) {
    chatDefaults().remove(kUserDefaultUsernameKey);
    chatDefaults().synchronize();
  });
}

bool DemoGlobalClass::isCallBusy() const { return CallsVoIP::isCallBusy(); }
void DemoGlobalClass::setIsCallBusy(bool busy) { CallsVoIP::setCallBusy(busy); }

bool DemoGlobalClass::isSDKSupportVoIP() { return QVDevice::sharedInstance()->VoIPManager() != nullptr; }
