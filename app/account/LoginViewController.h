#pragma once

#include "app/shell/BaseViewController.h"

// The screen on which a user signs in. So far only how it was opened; the form and the login
// come with the account screens. Main thread only.
class LoginViewController : public BaseViewController {
  FOUNDATION_CLASS(LoginViewController)

 public:
  // 3: the screen stands as the window's root and, after a successful login, puts the tab bar
  // there; 1: presented over the main screens by the login check.
  int logInStytle() const { return logInStytle_; }
  void setLogInStytle(int style) { logInStytle_ = style; }

 private:
  int logInStytle_ = 0;
};
