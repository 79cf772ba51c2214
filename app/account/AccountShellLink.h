#pragma once

#include "app/shell/links/AccountLink.h"

// The account screens the shell and the other subsystems open: the login screen as the window's
// root (LoginViewController, style 3), the profile form to complete (EditPersonInfoVC), the
// personality-type chooser (BuildCharaterVC), the house-name form (EditInfoVC), the photo pager
// (DDPageCtrlViewController) and the image strip's album browser (DDNavBrowserViewController). Installed by account::registerClasses. Main thread.
class AccountShellLink : public AccountLink {
 public:
  std::shared_ptr<ui::ViewController> rootLoginScreen() override;
  std::shared_ptr<ui::ViewController> profileCompletionForm(std::int64_t sex) override;
  std::shared_ptr<ui::ViewController> characterChooser(const std::string& figureLabel) override;
  std::shared_ptr<ui::ViewController> houseNameForm(std::shared_ptr<HouseDetailMD> house) override;
  std::shared_ptr<PhotoPager> showPhotoPager(BaseViewController& controller, std::vector<std::string> dataArray,
                                             std::vector<std::string> oriFrames,
                                             std::vector<std::shared_ptr<ui::Image>> oriImages,
                                             int currentIndex) override;
  void showImageBrowser(BaseViewController& controller, const std::shared_ptr<AppendImgView>& strip,
                        std::vector<std::shared_ptr<AppendImgEntry>> entries, std::size_t currentPage) override;
  void logInStateCheck(ui::ViewController& ctrl, std::function<void(bool loggedIn)> done) override;
};
