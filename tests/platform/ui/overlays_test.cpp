#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/banner.h"
#include "platform/ui/label.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"

namespace {

using foundation::make;

struct AlertJournal : ui::AlertViewDelegate {
  std::vector<std::string> events;
  void clickedButton(ui::AlertView& alert, int index) override {
    events.push_back("clicked " + alert.buttonTitle(index) + " visible=" + std::to_string(alert.isVisible()));
  }
  void didDismiss(ui::AlertView& alert, int index) override {
    events.push_back("dismissed " + std::to_string(index) + " visible=" + std::to_string(alert.isVisible()));
  }
};

TEST(AlertView, VisibleFromShowToDismissalAndKeptAliveMeanwhile) {
  testkit::Harness h;
  auto journal = std::make_shared<AlertJournal>();
  std::weak_ptr<ui::AlertView> weak;
  {
    auto alert = make<ui::AlertView>("去评分", "我们会积极采纳您的意见", journal, "残忍拒绝", std::vector<std::string>{"去评分"});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_FALSE(alert->isVisible());
    alert->show();
    alert->show();
    weak = alert;
  }
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << "showing twice shows it once";
  EXPECT_EQ(h.alert().title(), "去评分");
  h.alert().click("去评分");
  EXPECT_EQ(journal->events, (std::vector<std::string>{"clicked 去评分 visible=1", "dismissed 1 visible=0"}));
  EXPECT_FALSE(h.alertShowing());
  EXPECT_TRUE(weak.expired()) << "the system lets go of a dismissed alert";

  auto update = make<ui::AlertView>("版本更新2.0", "", journal, "", std::vector<std::string>{"立即更新"});
  EXPECT_EQ(update->cancelButtonIndex(), -1);
  EXPECT_EQ(update->buttonTitle(0), "立即更新");
  update->show();
  update->dismiss(0, true);
  EXPECT_EQ(journal->events.back(), "dismissed 0 visible=0") << "dismissal in code does not click";
}

TEST(ProgressHud, TextHudHidesAfterItsDelayAndLeavesItsHost) {
  testkit::Harness h;
  auto hud = ui::ProgressHud::show(h.window(), true);
  hud->setMode(ui::ProgressHudMode::Text);
  hud->setLabelText("已保存");
  hud->setLabelFont(ui::Font::system(15));
  hud->setMargin(10);
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hide(true, 1.5);
  h.runUntilIdle();
  EXPECT_TRUE(h.overlays().showing("已保存"));
  EXPECT_EQ(hud->bezelFrame(), (ui::Rect{128, 265, 65, 38})) << "the 45 x 18 text and 10 all round, centred";
  EXPECT_EQ(hud->frame(), h.window().bounds());
  h.advance(1.5);
  EXPECT_FALSE(hud->isShowing());
  EXPECT_TRUE(hud->superview()) << "fading out";
  h.advance(ui::ProgressHud::kFadeDuration);
  EXPECT_FALSE(hud->superview());
  EXPECT_FALSE(h.overlays().showing("已保存"));
  EXPECT_TRUE(h.overlays().everShowed("已保存"));
  EXPECT_NEAR(h.overlays().entries().back().removedAt.value() - testkit::Harness::kStart, 1.8, 1e-6);
}

TEST(ProgressHud, ADelayedHideFindsNothingOnceTheHudIsGone) {
  testkit::Harness h;
  std::weak_ptr<ui::ProgressHud> weak;
  {
    auto hud = ui::ProgressHud::show(h.window(), false);
    hud->hide(true, 1);
    hud->removeFromSuperview();
    weak = hud;
  }
  EXPECT_TRUE(weak.expired()) << "the scheduled hide does not keep it";
  h.advance(2);
}

TEST(Banner, ShowsOnTheKeyWindowForItsSecondsAndHandsTapsItsUserInfo) {
  testkit::Harness h;
  std::string tapped;
  ui::BannerContent content;
  content.title = "Velqo";
  content.detail = "你有一条新消息";
  content.seconds = 5;
  content.userInfo = {{"content", "你有一条新消息"}};
  content.onTap = [&](const foundation::Value& info) { tapped = foundation::textOf(foundation::get(info, "content")); };
  auto banner = ui::Banner::show(content);
  ASSERT_TRUE(banner);
  h.runUntilIdle();
  EXPECT_EQ(banner->frame(), (ui::Rect{0, 0, 320, ui::Banner::kHeight}));
  EXPECT_TRUE(h.overlays().showing("你有一条新消息"));
  h.advance(0.25 + 5);
  EXPECT_TRUE(banner->superview()) << "sliding out";
  h.advance(0.25);
  EXPECT_FALSE(h.overlays().showing("你有一条新消息"));

  banner = ui::Banner::show(content);
  ASSERT_TRUE(h.tap(banner));
  EXPECT_EQ(tapped, "你有一条新消息");
  h.advance(0.25);
  EXPECT_FALSE(ui::Banner::current());
}

TEST(ActivityIndicator, HiddenWhileStopped) {
  auto spinner = make<ui::ActivityIndicatorView>(ui::Rect{0, 0, 160, 160}, ui::ActivityIndicatorStyle::WhiteLarge);
  EXPECT_TRUE(spinner->isHidden());
  spinner->startAnimating();
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_FALSE(spinner->isHidden());
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_EQ(spinner->sizeThatFits({}), (ui::Size{37, 37}));
}

}  // namespace
