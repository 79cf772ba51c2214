#pragma once

#include <memory>
#include <string>

#include "platform/base/object.h"

// User-defaults key of the communication user name (the own user id).
inline constexpr const char* kUserDefaultUsernameKey = "UserDefault_Username";

// The holder of the communication login state and settings. So far the stored user name, the
// auto-login flag and the logout. Main thread.
class DemoGlobalClass : public foundation::Object {
  FOUNDATION_CLASS(DemoGlobalClass)

 public:
  static std::shared_ptr<DemoGlobalClass> sharedInstance();

  // Logs out of the communication service; when the client answers, whatever the answer, the
  // stored user name is forgotten.
  static void logOut();

  // "" when nobody logged in to the communication service.
  std::string userName() const;
  // Set at launch to whether a user name is stored.
  bool isAutoLogin() const { return isAutoLogin_; }
  void setIsAutoLogin(bool autoLogin) { isAutoLogin_ = autoLogin; }

 private:
  bool isAutoLogin_ = false;
};
