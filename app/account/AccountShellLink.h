#pragma once

#include "app/shell/AccountLink.h"

// The account screens the shell opens: the login screen as the window's root
// (LoginViewController, style 3), the profile form to complete (EditPersonInfoVC) and the photo
// pager (DDPageCtrlViewController). Installed by account::registerClasses. Main thread.
class AccountShellLink : public AccountLink {
 public:
  std::shared_ptr<ui::ViewController> rootLoginScreen() override;
  std::shared_ptr<ui::ViewController> profileCompletionForm(std::int64_t sex) override;
  std::shared_ptr<PhotoPager> showPhotoPager(BaseViewController& controller, std::vector<std::string> dataArray,
                                             std::vector<std::string> oriFrames,
                                             std::vector<std::shared_ptr<ui::Image>> oriImages,
                                             int currentIndex) override;
  void logInStateCheck(ui::ViewController& ctrl, std::function<void(bool loggedIn)> done) override;
};
