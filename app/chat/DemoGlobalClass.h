#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/foundation/value.h"

// User-defaults keys of the communication login and the chat settings.
inline constexpr const char* kUserDefaultUsernameKey = "UserDefault_Username";
inline constexpr const char* kUserDefaultLoginAuthTypeKey = "UserDefault_LoginAuthType";
inline constexpr const char* kMessageSoundKey = "message_sound";
inline constexpr const char* kMessageShakeKey = "message_shake";
inline constexpr const char* kPlayVoiceEarKey = "playvoice_ear";
// The communication password lives in the secure store (service, account), not in the user
// defaults.
inline constexpr const char* kChatSecretService = "velqo.chat";
inline constexpr const char* kChatPasswordAccount = "UserDefault_UserPwd";
// The remote configuration parameter and the resource of the communication app key and token.
inline constexpr const char* kIMDetailsParameter = "IMDetails";
inline constexpr const char* kAppConfigResource = "AppConfig";

// The holder of the communication login: where the app key and token come from, the login and
// logout of the signed-in user (account and password both the user id), the chat settings and
// a copy of the user's own profile in the user defaults, the call-busy flag and the open
// intercom meetings. It also answers the shown name and head image of any chat peer. Main
// thread.
class DemoGlobalClass : public foundation::Object {
  FOUNDATION_CLASS(DemoGlobalClass)

 public:
  static std::shared_ptr<DemoGlobalClass> sharedInstance();

  // Logs the shared user in to the communication service. The user's chat store is opened
  // first unless it is open already (reopening would detach the list's rows and fail the
  // sends in flight). With "isCloseIM" 1 in the configuration it logs out instead. Whether a
  // login was started: its end posts "KNOTIFICATION_onConnected".
  static bool logIn();
  // Logs out; when the client answers, whatever the answer, the stored user name is forgotten.
  static void logOut();

  // Loads appinfoDic: the "IMDetails" parameter when it is a JSON object, else the copy of the
  // "AppConfig.plist" resource in Documents (copied there once, never refreshed).
  void readAppConfig();
  const foundation::Value& appinfoDic() const { return appinfoDic_; }
  std::optional<std::string> appKey() const;
  // Never written to a log.
  std::optional<std::string> appToken() const;

  // --- Stored in the user defaults (the password in the secure store) ---
  // "" when nobody logged in to the communication service.
  std::string userName() const;
  void setUserName(const std::optional<std::string>& name);
  std::string userPassword() const;
  void setUserPassword(const std::optional<std::string>& password);
  // 1 when absent or 0.
  std::uint64_t loginAuthType() const;
  void setLoginAuthType(std::uint64_t type);
  // Per communication account.
  std::string nickName() const;
  void setNickName(const std::optional<std::string>& name);
  std::int64_t sex() const;
  void setSex(std::int64_t sex);
  std::string birth() const;
  void setBirth(const std::optional<std::string>& birth);
  std::string sign() const;
  void setSign(const std::optional<std::string>& sign);
  std::uint64_t dataVersion() const;
  void setDataVersion(std::uint64_t version);
  // YES, YES and NO when absent.
  bool isMessageSound() const;
  void setIsMessageSound(bool on);
  bool isMessageShake() const;
  void setIsMessageShake(bool on);
  bool isPlayEar() const;
  void setIsPlayEar(bool on);

  // --- In memory ---
  bool isAutoLogin() const { return isAutoLogin_; }
  void setIsAutoLogin(bool autoLogin) { isAutoLogin_ = autoLogin; }
  std::int64_t netType() const { return netType_; }
  void setNetType(std::int64_t type) { netType_ = type; }
  bool isNeedSetData() const { return isNeedSetData_; }
  void setIsNeedSetData(bool need) { isNeedSetData_ = need; }
  bool isNeedUpdate() const { return isNeedUpdate_; }
  void setIsNeedUpdate(bool need) { isNeedUpdate_ = need; }
  // The ids of the open intercoms, kept by the intercom notices.
  std::vector<std::string>& interphoneArray() { return interphoneArray_; }
  void setInterphoneArray(std::vector<std::string> intercoms) { interphoneArray_ = std::move(intercoms); }
  // The shell's CallsVoIP keeps the flag: the call screens set and clear it.
  bool isCallBusy() const;
  void setIsCallBusy(bool busy);

  // --- Peers ---
  // The shown name of a peer id: the special accounts, a group's stored name (else its id, and
  // its details are asked for), the address book's name, the stored nickname, else the id.
  std::string getOtherNameWithPhone(const std::string& peer);
  // The head image: a group's image name, the address book's picture, else the default head
  // image name of the stored sex.
  std::string getOtherImageWithPhone(const std::string& peer);
  bool isDiscussGroupOfId(const std::string& groupId);
  bool isSDKSupportVoIP();

 void didInit() override;

 private:
  std::string profileKey(const char* suffix) const;
  void setText(const std::string& key, const std::optional<std::string>& value);

  foundation::Value appinfoDic_;
  bool isAutoLogin_ = false;
  std::int64_t netType_ = 0;
  bool isNeedSetData_ = false;
  bool isNeedUpdate_ = false;
  std::vector<std::string> interphoneArray_;
};
