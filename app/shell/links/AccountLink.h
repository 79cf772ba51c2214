#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/links/PhotoPager.h"
#include "platform/foundation/shared.h"
#include "platform/ui/image.h"
#include "platform/ui/view_controller.h"

class AppendImgView;
class BaseViewController;
class HouseDetailMD;
struct AppendImgEntry;

// The account screens the shell and the other subsystems open. Account builds on the shell, so
// neither can make its screens: account installs its link when it registers its classes
// (account::registerClasses). Until one is installed there are no such screens. Main thread.
class AccountLink {
 public:
  virtual ~AccountLink() = default;

  // The installed link, else one without screens. Dropped by resetShared(), like every other
  // process-wide object.
  static std::shared_ptr<AccountLink> current() { return foundation::Shared<AccountLink>::instance(); }
  static void install(std::shared_ptr<AccountLink> link) { foundation::Shared<AccountLink>::reset(std::move(link)); }

  // A new login screen to stand as the window's root: after a successful login it puts the main
  // tab bar there itself.
  virtual std::shared_ptr<ui::ViewController> rootLoginScreen() { return nullptr; }
  // A new profile form, with the sex (1 male, 2 female) preset, to be presented over the main
  // screens: after saving it goes away instead of switching the window's root.
  virtual std::shared_ptr<ui::ViewController> profileCompletionForm(std::int64_t /*sex*/) { return nullptr; }
  // A new personality-type chooser that fetches the own profile first, with the type titled
  // `figureLabel` preselected.
  virtual std::shared_ptr<ui::ViewController> characterChooser(const std::string& /*figureLabel*/) { return nullptr; }
  // A new form renaming the house.
  virtual std::shared_ptr<ui::ViewController> houseNameForm(std::shared_ptr<HouseDetailMD> /*house*/) {
    return nullptr;
  }
  // Runs `done` with true at once for a logged-in user; else asks for a login over `ctrl` and
  // tells the outcome. Without account screens nothing runs.
  virtual void logInStateCheck(ui::ViewController& /*ctrl*/, std::function<void(bool loggedIn)> /*done*/) {}
  // Opens the photo pager over the screen's navigation controller and has the screen observe the
  // pager's single tap (see DDPageCtrlViewController::showDDPagePhotoWithController).
  virtual std::shared_ptr<PhotoPager> showPhotoPager(BaseViewController& /*controller*/,
                                                     std::vector<std::string> /*dataArray*/,
                                                     std::vector<std::string> /*oriFrames*/,
                                                     std::vector<std::shared_ptr<ui::Image>> /*oriImages*/,
                                                     int /*currentIndex*/) {
    return nullptr;
  }
  // Presents the album browser of an image strip over `controller` at page `currentPage` of
  // `entries` (the strip's photos, in strip order); a delete there takes the photo out of the
  // strip.
  virtual void showImageBrowser(BaseViewController& /*controller*/, const std::shared_ptr<AppendImgView>& /*strip*/,
                                std::vector<std::shared_ptr<AppendImgEntry>> /*entries*/, std::size_t /*currentPage*/) {}
};
