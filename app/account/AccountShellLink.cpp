#include "app/account/AccountShellLink.h"

#include "app/account/profile/BuildCharaterVC.h"
#include "app/account/photos/DDNavBrowserViewController.h"
#include "app/account/photos/DDPageCtrlViewController.h"
#include "app/account/profile/EditInfoVC.h"
#include "app/account/profile/EditPersonInfoVC.h"
#include "app/account/login/LoginViewController.h"

namespace {

// The login screen stands as the window's root and, after a successful login, puts the tab bar
// there instead of going back.
constexpr int kRootLoginStyle = 3;

}  // namespace

std::shared_ptr<ui::ViewController> AccountShellLink::rootLoginScreen() {
  auto login = foundation::make<LoginViewController>();
  login->setLogInStytle(kRootLoginStyle);
  return login;
}

std::shared_ptr<ui::ViewController> AccountShellLink::profileCompletionForm(std::int64_t sex) {
  auto form = foundation::make<EditPersonInfoVC>();
  form->setIsNeedFill(true);
  form->setSex(sex);
  return form;
}

std::shared_ptr<ui::ViewController> AccountShellLink::characterChooser(const std::string& figureLabel) {
  auto chooser = foundation::make<BuildCharaterVC>();
  chooser->setStrFigureLabel(figureLabel);
  chooser->setIsNeedGetInfo(true);
  return chooser;
}

std::shared_ptr<ui::ViewController> AccountShellLink::houseNameForm(std::shared_ptr<HouseDetailMD> house) {
  auto editor = foundation::make<EditInfoVC>();
  editor->setHouseMD(std::move(house));
  return editor;
}

std::shared_ptr<PhotoPager> AccountShellLink::showPhotoPager(BaseViewController& controller,
                                                             std::vector<std::string> dataArray,
                                                             std::vector<std::string> oriFrames,
                                                             std::vector<std::shared_ptr<ui::Image>> oriImages,
                                                             int currentIndex) {
  return DDPageCtrlViewController::showDDPagePhotoWithController(controller, std::move(dataArray), std::move(oriFrames),
                                                                 std::move(oriImages), currentIndex);
}

void AccountShellLink::logInStateCheck(ui::ViewController& ctrl, std::function<void(bool loggedIn)> done) {
  LoginViewController::LogInStateCheckWithCtrl(ctrl, std::move(done));
}

void AccountShellLink::showImageBrowser(BaseViewController& controller, const std::shared_ptr<AppendImgView>& strip,
                                        std::vector<std::shared_ptr<AppendImgEntry>> entries,
                                        std::size_t currentPage) {
  DDNavBrowserViewController::showBrowserView(controller, strip, std::move(entries), currentPage);
}
