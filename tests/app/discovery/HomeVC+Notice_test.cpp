/*
 * Checks the notice banner above the home list: when it shows, how it moves the list down, and
 * where a tap leads for each kind of vcType. A test puts a configuration on the scripted server
 * with setNotice() and then opens the screen or posts the refresh notification, since the screen
 * learns of a change only by asking again. tapBanner() follows the banner, and opened() tells what
 * landed on the stack above the list. Screens presented over the stack, such as the login, are
 * read from the harness instead.
 */
#include <gtest/gtest.h>

#include "app/account/login/LoginViewController.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "demo/appserver/account/AccountHandlers.h"
#include "platform/foundation/class_registry.h"
#include "platform/ui/application.h"
#include "tests/app/discovery/home_fixture.h"

namespace {

using demo::HomeListHandlers;
using demo::ServerReply;
using foundation::Value;

// The app bundle's version is "2.0.1".
Value banner(int vcType, const std::string& linkUrl, const std::string& closeVersion = "1.9") {
  // The default closeVersion "1.9" differs from the running version, so the banner shows; passing
  // "2.0.1" hides it.
  return Value{{"isOpen", 1}, {"closeVersion", closeVersion}, {"imgUrl", ""}, {"vcType", vcType},
               {"linkUrl", linkUrl}};
}

// A screen the economy screens will register under this name; here it stands in for them.
class StandInScreen : public BaseViewController {
  FOUNDATION_CLASS(StandInScreen)
};

class HomeNotice : public HomeScreen {
 protected:
  // Asks again on the screen that is already open, so what happened before, such as closing the
  // banner, still counts.
  void refreshNotice() {
    foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshHomeNotice);
    settle();
  }
  void tapBanner() {
    // A failed assertion here leaves only this helper; the calling test goes on and then finds
    // nothing opened.
    ASSERT_TRUE(screen->viewHeader());
    // Relies on the order of the subviews: the first has to be the one that reacts to the banner
    // tap.
    h.tap(screen->viewHeader()->subviews().front());
    h.advance(ui::NavigationController::kTransitionDuration);
  }
  // What the banner tap put on top of the list, or null.
  std::shared_ptr<ui::ViewController> opened() const {
    const auto& screens = stack->viewControllers();
    // A single controller on the stack is the home list itself, hence null.
    return screens.size() > 1 ? screens.back() : nullptr;
  }
};

TEST_F(HomeNotice, TheBannerShowsUnlessClosedForTheRunningVersion) {
  home->setNotice(banner(0, ""));
  logIn(1);
  open();
  ASSERT_TRUE(screen->viewHeader());
  // The banner is 45 high at a width of 375 and is scaled to 320, which gives 38.4. The list's top
  // inset grows by the same amount, from 64 to 102.4.
  const double height = 320.0 / 375 * 45;
  EXPECT_EQ(screen->viewHeader()->frame(), (ui::Rect{0, 64, 320, height}));
  EXPECT_EQ(screen->tableView()->contentInset(), (ui::EdgeInsets{64 + height, 0, 50, 0}));
  EXPECT_TRUE(h.exists(testkit::byImage("pop_close")));

  home->setNotice(banner(0, "", "2.0.1"));
  refreshNotice();
  EXPECT_FALSE(screen->viewHeader());
  EXPECT_FALSE(h.exists(testkit::byImage("pop_close")));
  EXPECT_EQ(screen->tableView()->contentInset(), (ui::EdgeInsets{64, 0, 50, 0}));

  home->setNotice(Value{{"isOpen", 0}});
  refreshNotice();
  EXPECT_FALSE(screen->viewHeader());
}

TEST_F(HomeNotice, ClosingLastsUntilTheNextAnswer) {
  home->setNotice(banner(0, ""));
  logIn(1);
  open();
  h.tap(h.find(testkit::byImage("pop_close")));
  EXPECT_FALSE(screen->viewHeader());
  EXPECT_EQ(screen->tableView()->contentInset(), (ui::EdgeInsets{64, 0, 50, 0}));

  // The scripted refusal answers one request. The next refresh gets the configuration set above
  // again, and the banner returns although it was closed, so closing is not remembered.
  home->scriptNext(HomeListHandlers::kNoticeConfigPath, ServerReply::json({{"result", 0}, {"msg", "稍后再试"}}));
  refreshNotice();
  EXPECT_FALSE(screen->viewHeader()) << "a refused answer leaves the banner as it was";
  refreshNotice();
  EXPECT_TRUE(screen->viewHeader());

  // The configuration travels as text in msg. Here result is 1, so the answer is accepted, but the
  // text cannot be parsed; both the banner and the stored dicPush have to go.
  home->scriptNext(HomeListHandlers::kNoticeConfigPath, ServerReply::json({{"result", 1}, {"msg", "不是JSON"}}));
  refreshNotice();
  EXPECT_FALSE(screen->viewHeader()) << "a configuration that is not JSON removes it";
  EXPECT_FALSE(screen->dicPush());
}

TEST_F(HomeNotice, TheBannerOpensWebLinksOnly) {
  struct Case {
    const char* name;
    int vcType;
    const char* link;
    bool pushesPage;
    const char* openedOutside;  // "" when nothing opens outside
  };
  // Kind 0 pushes web links as a page, and kind 4 opens them outside the app. The tel link under
  // 0, the weixin link under 4 and an empty link under either lead nowhere.
  const Case cases[] = {
      {"a web page inside the app", 0, "https://www.velqo.cn/act", true, ""},
      {"an http page inside the app", 0, "http://www.velqo.cn/act", true, ""},
      {"a call link is not a page", 0, "tel:4008001234", false, ""},
      {"no link, no page", 0, "", false, ""},
      {"a web page outside the app", 4, "https://www.velqo.cn/out", false, "https://www.velqo.cn/out"},
      {"another app's link is ignored", 4, "weixin://dl/chat", false, ""},
      {"no link opens nothing", 4, "", false, ""},
      {"an unknown kind does nothing", 9, "https://www.velqo.cn/act", false, ""},
  };
  logIn(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    home->setNotice(banner(c.vcType, c.link));
    // Opening anew fetches this case's notice and starts without the page that an earlier case
    // pushed.
    open();
    // The harness keeps the opened addresses across cases, so only the growth since this point
    // belongs to the case.
    const size_t openedBefore = h.openedURLs().size();
    tapBanner();
    auto page = std::dynamic_pointer_cast<WebviewDetailsVC>(opened());
    EXPECT_EQ(static_cast<bool>(page), c.pushesPage);
    if (page) {
      EXPECT_EQ(page->urlStr(), c.link);
      EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    }
    if (*c.openedOutside) {
      ASSERT_EQ(h.openedURLs().size(), openedBefore + 1);
      EXPECT_EQ(h.openedURLs().back(), c.openedOutside);
    } else {
      EXPECT_EQ(h.openedURLs().size(), openedBefore);
    }
    EXPECT_TRUE(screen->viewHeader()) << "the banner stays";
  }
}

TEST_F(HomeNotice, ShortcutsNeedALogin) {
  // Registered before the tap, which creates the screen by this name. The object that comes out is
  // a StandInScreen, and that is the class name checked below.
  foundation::ClassRegistry::add("VipDetaildVC", [] { return foundation::make<StandInScreen>(); });
  home->setNotice(banner(1, ""));
  logIn(1);
  open();
  tapBanner();
  auto vip = opened();
  ASSERT_TRUE(vip);
  EXPECT_STREQ(vip->className(), "StandInScreen");
  EXPECT_TRUE(vip->hidesBottomBarWhenPushed());

  // Back to the list first, so that opened() would be non-null only if the next tap pushed
  // something.
  stack->popToRootViewController(false);
  UserModel::SaveLogIN(false);
  tapBanner();
  EXPECT_FALSE(opened());
  // The login comes in a navigation controller of its own over the stack, which is why opened()
  // stays null meanwhile.
  auto presented = std::dynamic_pointer_cast<ui::NavigationController>(h.presented());
  ASSERT_TRUE(presented);
  auto login = std::dynamic_pointer_cast<LoginViewController>(presented->topViewController());
  ASSERT_TRUE(login);
  EXPECT_EQ(login->logInStytle(), 1);

  // After a login there the shortcut goes on.
  auto accounts = demo::AccountHandlers::install(*loopback);
  // The account has to exist on the server before the login button is tapped.
  accounts->addAccount("13800138000", "abc123", {{"user_id", "500"}, {"sex", 1}});
  h.type(login->fieldName(), "13800138000");
  h.type(login->fieldPWD(), "abc123");
  h.tap(login->btnLogin());
  settle();
  // Gives the login time to leave and the shortcut time to arrive before both are checked.
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_FALSE(h.presented());
  ASSERT_TRUE(opened());
  EXPECT_STREQ(opened()->className(), "StandInScreen");
}

TEST_F(HomeNotice, TheEarningBannerOpensTheEarningPage) {
  home->setNotice(banner(3, ""));
  logIn(1);
  open();
  tapBanner();
  auto page = opened();
  ASSERT_TRUE(page);
  // Compared by class name, so the test does not depend on the screen's header.
  EXPECT_STREQ(page->className(), "MakeMoneyVC");
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(HomeNotice, TheCoinsBannerOpensTheCoinStore) {
  home->setNotice(banner(2, ""));
  logIn(1);
  open();
  tapBanner();
  auto store = opened();
  ASSERT_TRUE(store);
  EXPECT_STREQ(store->className(), kCoinStoreScreen);
  EXPECT_TRUE(store->hidesBottomBarWhenPushed());
}

}  // namespace
