#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/object.h"

// Authentication types of a login; others are refused.
inline constexpr uint64_t kQVLoginAuthAppToken = 1;
inline constexpr uint64_t kQVLoginAuthPassword = 3;
inline constexpr uint64_t kQVLoginAuthPasswordOther = 5;
inline constexpr uint64_t kQVLoginAuthMD5Token = 4;

// What the app logs in with. The app supplies the time stamp and the MD5 token itself.
class QVLoginInfo : public foundation::Object {
  FOUNDATION_CLASS(QVLoginInfo)

 public:
  uint64_t authType() const { return authType_; }
  void setAuthType(uint64_t authType) { authType_ = authType; }
  // 2 is passed on; login sets every other value to 1.
  uint64_t mode() const { return mode_; }
  void setMode(uint64_t mode) { mode_ = mode; }
  const std::string& username() const { return username_; }
  void setUsername(std::string username) { username_ = std::move(username); }
  // The secret of types 3 and 5.
  const std::string& userPassword() const { return userPassword_; }
  void setUserPassword(std::string password) { userPassword_ = std::move(password); }
  const std::string& appKey() const { return appKey_; }
  void setAppKey(std::string appKey) { appKey_ = std::move(appKey); }
  // The secret of type 1.
  const std::string& appToken() const { return appToken_; }
  void setAppToken(std::string appToken) { appToken_ = std::move(appToken); }
  // Handed to the core with every login; may be empty.
  const std::string& timestamp() const { return timestamp_; }
  void setTimestamp(std::string timestamp) { timestamp_ = std::move(timestamp); }
  // The secret of type 4.
  const std::string& MD5Token() const { return MD5Token_; }
  void setMD5Token(std::string token) { MD5Token_ = std::move(token); }

 private:
  uint64_t authType_ = kQVLoginAuthAppToken;
  uint64_t mode_ = 1;
  std::string username_;
  std::string userPassword_;
  std::string appKey_;
  std::string appToken_;
  std::string timestamp_;
  std::string MD5Token_;
};

// A participant of a meeting: an account of the communication service, or a phone number.
class QVVoIPAccount : public foundation::Object {
  FOUNDATION_CLASS(QVVoIPAccount)

 public:
  bool isVoIP() const { return isVoIP_; }
  void setIsVoIP(bool isVoIP) { isVoIP_ = isVoIP; }
  const std::string& account() const { return account_; }
  void setAccount(std::string account) { account_ = std::move(account); }

 private:
  bool isVoIP_ = false;
  std::string account_;
};
