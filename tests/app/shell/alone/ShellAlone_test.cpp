// The shell linked on its own, without the app libraries built on it (chat, account, calls):
// it links, launches and goes without what they add until they register.

#include <gtest/gtest.h>

#include "app/shell/AppDelegate.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/ShellClasses.h"
#include "platform/foundation/user_defaults.h"
#include "platform/testing/harness.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image_view.h"

namespace {

class ShellAlone : public ::testing::Test {
 protected:
  // The harness member is built before this body runs, and the classes are registered before any
  // test launches the app.
  ShellAlone() { shell::registerClasses(); }

  testkit::Harness h;
};

TEST_F(ShellAlone, WithoutChatNobodyIsRememberedAndNothingIsUnread) {
  // A remembered name is stored on purpose: even with one present, login info stays empty while
  // chat has not registered.
  foundation::UserDefaults::standard().set("UserDefault_Username", "10086");
  auto app = h.launch<AppDelegate>();
  h.becomeActive();
  EXPECT_FALSE(app->getLoginInfo());
  EXPECT_FALSE(AppGeneral::getNoticeCount());
}

TEST_F(ShellAlone, WithoutAccountThereIsNoLoginScreenAndNoPhotoPager) {
  auto app = h.launch<AppDelegate>();
  EXPECT_FALSE(app->window()->rootViewController()) << "logged out, but no login screen to show";

  auto screen = foundation::make<BaseViewController>();
  h.showInNavigation(screen);
  // Gives the screen the left bar button whose state is checked at the end.
  screen->setNavStaus(1, "相册", true);
  auto thumbnail = foundation::make<ui::ImageView>(ui::Rect{20, 100, 80, 80});
  screen->view()->addSubview(thumbnail);
  // One picture address, the index to start at, and the thumbnail it belongs to. With no pager
  // registered the call must leave the screen as it was, with no pager kept and not marked as
  // showing.
  screen->showImgWithDic({{"http://127.0.0.1/a.jpg"}, 0, {thumbnail}});
  EXPECT_FALSE(screen->pagePhotoController());
  EXPECT_FALSE(screen->isShow());
  EXPECT_TRUE(screen->navigationItem().leftBarButtonItem()->isEnabled()) << "the back button is not left disabled";
}

}  // namespace
