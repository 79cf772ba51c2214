#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/object.h"

// A profile on the communication server.
class QVPersonInfo : public foundation::Object {
  FOUNDATION_CLASS(QVPersonInfo)

 public:
  const std::string& userAcc() const { return userAcc_; }
  void setUserAcc(std::string account) { userAcc_ = std::move(account); }
  const std::string& nickName() const { return nickName_; }
  void setNickName(std::string nickName) { nickName_ = std::move(nickName); }
  // 1 or 2.
  int64_t sex() const { return sex_; }
  void setSex(int64_t sex) { sex_ = sex; }
  const std::string& birth() const { return birth_; }
  void setBirth(std::string birth) { birth_ = std::move(birth); }
  const std::string& sign() const { return sign_; }
  void setSign(std::string sign) { sign_ = std::move(sign); }
  // The profile's version on the server.
  uint64_t version() const { return version_; }
  void setVersion(uint64_t version) { version_ = version; }

 private:
  std::string userAcc_;
  std::string nickName_;
  int64_t sex_ = 0;
  std::string birth_;
  std::string sign_;
  uint64_t version_ = 0;
};

// Whether a user is online, on which network and device. The server's answer fills the
// account, the online flag, the network and the device type.
class QVUserState : public foundation::Object {
  FOUNDATION_CLASS(QVUserState)

 public:
  const std::string& userAcc() const { return userAcc_; }
  void setUserAcc(std::string account) { userAcc_ = std::move(account); }
  const std::string& nickName() const { return nickName_; }
  void setNickName(std::string nickName) { nickName_ = std::move(nickName); }
  bool isOnline() const { return isOnline_; }
  void setIsOnline(bool online) { isOnline_ = online; }
  int64_t network() const { return network_; }
  void setNetwork(int64_t network) { network_ = network; }
  int64_t deviceType() const { return deviceType_; }
  void setDeviceType(int64_t deviceType) { deviceType_ = deviceType; }
  int64_t presenceType() const { return presenceType_; }
  void setPresenceType(int64_t presenceType) { presenceType_ = presenceType; }
  const std::string& timestamp() const { return timestamp_; }
  void setTimestamp(std::string timestamp) { timestamp_ = std::move(timestamp); }
  const std::string& userdata() const { return userdata_; }
  void setUserdata(std::string userdata) { userdata_ = std::move(userdata); }

 private:
  std::string userAcc_;
  std::string nickName_;
  bool isOnline_ = false;
  int64_t network_ = 0;
  int64_t deviceType_ = 0;
  int64_t presenceType_ = 0;
  std::string timestamp_;
  std::string userdata_;
};

// One of the user's own devices (2 phone and 10 tablet for this client; others as the server
// sends them).
class QVMultiDeviceState : public foundation::Object {
  FOUNDATION_CLASS(QVMultiDeviceState)

 public:
  bool isOnline() const { return isOnline_; }
  void setIsOnline(bool online) { isOnline_ = online; }
  int64_t deviceType() const { return deviceType_; }
  void setDeviceType(int64_t deviceType) { deviceType_ = deviceType; }

 private:
  bool isOnline_ = false;
  int64_t deviceType_ = 0;
};
