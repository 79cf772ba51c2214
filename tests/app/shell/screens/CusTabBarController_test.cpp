#include "app/shell/screens/CusTabBarController.h"

#include <gtest/gtest.h>

#include "app/account/login/LoginViewController.h"
#include "app/calls/VoipCallController.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/shell/categories/Responder+Custom.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics.h"
#include "platform/ui/animation.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

class TabBar : public Screens {
 protected:
  void SetUp() override {
    start(true);
    tabs = AppGeneral::rootTabBar();
    ASSERT_TRUE(tabs);
  }

  std::pair<std::string, std::string> icons(size_t tab) {
    auto item = tabs->viewControllers()[tab]->tabBarItem();
    return {item->selectedImage()->name(), item->image()->name()};
  }

  std::shared_ptr<ui::NavigationController> stack(size_t tab) {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[tab]);
  }

  void setUnread(const std::string& session, int count) {
    auto& cached = DeviceDBHelper::sharedInstance()->sessionDic()[session];
    if (!cached) cached = foundation::make<QVSession>();
    cached->setUnreadCount(count);
  }

  std::shared_ptr<CusTabBarController> tabs;
};

TEST_F(TabBar, TheDelegateRecordsTabRootsAndRefreshesTheFindTabEveryTime) {
  h.notifications().clear();
  EXPECT_TRUE(h.selectTab(3));
  EXPECT_TRUE(h.selectTab(3));
  EXPECT_EQ(h.notifications().count(kNotificationRefreshDriftBottleCount), 2u) << "also when already selected";
  EXPECT_EQ(AppGeneral::sharedInstance()->selectIndex(), 3);
  EXPECT_TRUE(h.selectTab(2));
  EXPECT_EQ(services::Analytics::shared().events(), (std::vector<std::string>{"RankClicked"}));
  EXPECT_EQ(AppGeneral::sharedInstance()->selectIndex(), 2);

  // A tab showing a pushed screen has no number.
  stack(3)->pushViewController(foundation::make<BaseViewController>(), false);
  h.notifications().clear();
  EXPECT_TRUE(h.selectTab(3));
  EXPECT_EQ(h.notifications().count(kNotificationRefreshDriftBottleCount), 0u);
  EXPECT_EQ(AppGeneral::sharedInstance()->selectIndex(), 2);
}

TEST_F(TabBar, TheUnreadMarkSwitchesTheMessageIconsAndPostsWhileOn) {
  EXPECT_EQ(icons(1), (std::pair<std::string, std::string>{"news_yes", "news_no"}));
  setUnread("10001", 2);
  h.notifications().clear();
  AppGeneral::addNotice();
  AppGeneral::addNotice();
  EXPECT_EQ(icons(1), (std::pair<std::string, std::string>{"news_yes_02", "news_no_02"}));
  EXPECT_EQ(h.notifications().count(kNotificationAcceptNotice), 2u) << "again at every refresh";
  EXPECT_TRUE(tabs->getFlagsState());

  setUnread("10001", 0);
  h.notifications().clear();
  h.selectTab(2);  // a base screen coming into view refreshes the marks
  EXPECT_EQ(icons(1), (std::pair<std::string, std::string>{"news_yes", "news_no"}));
  EXPECT_EQ(h.notifications().count(kNotificationAcceptNotice), 0u);
  EXPECT_FALSE(tabs->getFlagsState());
}

TEST_F(TabBar, TheFindTabKeepsItsRedPointUntilBothDailyCountersAreSet) {
  const std::pair<std::string, std::string> red{"found_ok_1", "found_no_1"}, plain{"found_ok", "found_no"};
  EXPECT_EQ(icons(3), red);
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(AppGeneral::getShakeTag(), true);
  AppGeneral::addNotice();
  EXPECT_EQ(icons(3), red) << "one of two";
  defaults.set(AppGeneral::getHouseTag(), true);
  AppGeneral::addNotice();
  EXPECT_EQ(icons(3), plain);
  AppGeneral::showFindFlag(true);
  EXPECT_EQ(icons(3), red) << "new drift bottles";
  AppGeneral::showFindFlag(false);
  EXPECT_EQ(icons(3), plain);
  h.advance(86400);
  AppGeneral::addNotice();
  EXPECT_EQ(icons(3), red) << "a new day, new counters";
}

TEST_F(TabBar, TheMessagesTabsStackIsSearchedForARandomCall) {
  auto general = AppGeneral::sharedInstance();
  EXPECT_FALSE(general->isHavePhone());
  auto call = foundation::make<VoipCallController>();
  stack(1)->pushViewController(foundation::make<BaseViewController>(), false);
  stack(1)->pushViewController(call, false);
  EXPECT_FALSE(general->isHavePhone()) << "an ordinary call";
  call->initWithcallSex(1);
  EXPECT_TRUE(general->isHavePhone());
  general->setCusTabbarSelectIndex(1);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  general->clearVoipCall();
  EXPECT_EQ(stack(1)->viewControllers().size(), 1u);
  EXPECT_EQ(stack(1)->topViewController()->className(), std::string("MessageVC"));
  general->setCusTabbarSelectIndex(9);
  EXPECT_EQ(tabs->selectedIndex(), 1u);
}

TEST_F(TabBar, TheCountBadgeShowsTheCountAndPopsEvenWhenHidden) {
  tabs->setShoppingGoods(12);
  auto badge = tabs->labelCount();
  ASSERT_TRUE(badge);
  EXPECT_FALSE(badge->isHidden());
  EXPECT_EQ(badge->text(), "12");
  EXPECT_EQ(badge->frame(), (ui::Rect{(320.0 - 316) * 2 / 3 + 202, 2, 15, 12}));
  auto pop = std::dynamic_pointer_cast<ui::KeyframeAnimation>(badge->layer().animationForKey("SHOW"));
  ASSERT_TRUE(pop);
  EXPECT_EQ(pop->keyPath, "transform.scale");
  EXPECT_EQ(pop->keyTimes, (std::vector<double>{0, 0.5, 0.8, 1.0}));
  h.advance(1);
  tabs->setShoppingGoods(0);
  EXPECT_TRUE(badge->isHidden());
  EXPECT_TRUE(badge->layer().animationForKey("SHOW"));
}

TEST_F(TabBar, LoggingOutPutsTheLoginScreenBackAndReleasesTheTabs) {
  std::weak_ptr<CusTabBarController> old = tabs;
  tabs.reset();
  AppGeneral::sharedInstance()->setUpAppdelegateRootCtrl(true);
  h.runUntilIdle();
  EXPECT_TRUE(old.expired());
  EXPECT_TRUE(std::dynamic_pointer_cast<LoginViewController>(h.top()));
  EXPECT_FALSE(AppGeneral::rootTabBar());
  auto general = AppGeneral::sharedInstance();
  EXPECT_FALSE(general->isHavePhone());
  general->setCusTabbarSelectIndex(1);
  general->clearVoipCall();
  AppGeneral::addNotice();
}

// A screen that handles the named events of its views.
class Handler : public BaseViewController, public CustomEventHandler {
 public:
  void dispatchCustomEventWithName(const std::string& name, const foundation::Value& userInfo) override {
    heard.emplace_back(name, userInfo);
  }
  std::vector<std::pair<std::string, foundation::Value>> heard;
};

TEST(ResponderCustom, NamedEventsGoUpToTheFirstHandler) {
  testkit::Harness h;
  auto screen = foundation::make<Handler>();
  h.showInNavigation(screen);
  auto outer = foundation::make<ui::View>();
  auto cell = foundation::make<ui::View>();
  outer->addSubview(cell);
  screen->view()->addSubview(outer);
  ResponderCustom::dispatchCustomEventWithName(*cell, "bubbleTapped", {{"index", 3}});
  ASSERT_EQ(screen->heard.size(), 1u);
  EXPECT_EQ(screen->heard[0].first, "bubbleTapped");
  EXPECT_EQ(screen->heard[0].second, (foundation::Value{{"index", 3}}));

  auto stray = foundation::make<ui::View>();
  ResponderCustom::dispatchCustomEventWithName(*stray, "lost", {});
  EXPECT_EQ(screen->heard.size(), 1u) << "no handler: the event ends silently";
}

TEST_F(Screens, TheCloseAlertFlagReadsNoWhenAbsent) {
  EXPECT_FALSE(AppGeneral::getCloseState());
  foundation::UserDefaults::standard().set("CLOSE_ALERT", true);
  EXPECT_TRUE(AppGeneral::getCloseState());
}

}  // namespace
