#pragma once

#include <memory>
#include <string>

#include "platform/base/object.h"

// User-defaults key of the communication user name (the own user id).
inline constexpr const char* kUserDefaultUsernameKey = "UserDefault_Username";

// The holder of the communication login state and settings. So far the stored user name and
// the auto-login flag. Main thread.
class DemoGlobalClass : public foundation::Object {
  FOUNDATION_CLASS(DemoGlobalClass)

 public:
  static std::shared_ptr<DemoGlobalClass> sharedInstance();

  // "" when nobody logged in to the communication service.
  std::string userName() const;
  // Set at launch to whether a user name is stored.
  bool isAutoLogin() const { return isAutoLogin_; }
  void setIsAutoLogin(bool autoLogin) { isAutoLogin_ = autoLogin; }

 private:
  bool isAutoLogin_ = false;
};
