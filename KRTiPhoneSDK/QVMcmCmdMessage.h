#pragma once

#include <cstdint>
#include <string>

#include "platform/base/object.h"
#include "platform/foundation/value.h"

// A customer-service desk command notice (agent, queue and session events).
class QVMcmCmdMessage : public foundation::Object {
  FOUNDATION_CLASS(QVMcmCmdMessage)

 public:
  // The desk event number.
  std::int64_t cmdEvent() const { return cmdEvent_; }
  void setCmdEvent(std::int64_t value) { cmdEvent_ = value; }
  // The desk's (service) account.
  const std::string& osAccount() const { return osAccount_; }
  void setOsAccount(std::string value) { osAccount_ = std::move(value); }
  const std::string& userAccount() const { return userAccount_; }
  void setUserAccount(std::string value) { userAccount_ = std::move(value); }
  const std::string& nickName() const { return nickName_; }
  void setNickName(std::string value) { nickName_ = std::move(value); }
  // The command's JSON data, decoded from its Base64 form.
  const std::string& msgJsonData() const { return msgJsonData_; }
  void setMsgJsonData(std::string value) { msgJsonData_ = std::move(value); }
  // Every other member of the command (the event among them); "agentStateOpt" with its
  // "optUserData" decoded to text.
  const foundation::Value& dataDic() const { return dataDic_; }
  void setDataDic(foundation::Value value) { dataDic_ = std::move(value); }

 private:
  std::int64_t cmdEvent_ = 0;
  std::string osAccount_, userAccount_, nickName_, msgJsonData_;
  foundation::Value dataDic_;
};
