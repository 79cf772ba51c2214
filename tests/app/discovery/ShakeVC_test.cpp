/*
 * Plays the shake gesture on the real screen inside the launched app and follows each answer to
 * what it brings up: a panel with coins or a coupon, an alert, a toast or nothing. queueShake sets
 * the prize of the next shake, scriptNext replaces the whole reply, and holdNext stops it on its
 * way so that a test can act while the screen waits. A shake counts only when no request is under
 * way and no panel is up, so tests that shake again close the panel first. Sounds and landed coins
 * are read from static counters, not from a screen.
 */
#include "app/discovery/ShakeVC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "app/discovery/FindVC.h"
#include "app/economy/CoinStoreVC.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/system_sound.h"
#include "platform/services/analytics.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "tests/app/discovery/discovery_fixture.h"

namespace {

using foundation::Value;

// The shake screen pushed from the find tab of the launched app.
class ShakeScreen : public DiscoveryApp {
 protected:
  // Goes the user's way: the find tab, then the row in its second section, then the push. The
  // result is null when some other screen ends up on top.
  std::shared_ptr<ShakeVC> open() {
    launch();
    h.selectTab(3);
    settle();
    auto find = std::dynamic_pointer_cast<FindVC>(tabStack(3)->viewControllers().front());
    h.select(find->tableView(), {1, 0});
    h.advance(ui::NavigationController::kTransitionDuration);
    settle();
    screen = std::dynamic_pointer_cast<ShakeVC>(tabStack(3)->topViewController());
    return screen;
  }

  // Shakes and lets the answer in.
  void shake() {
    h.shake();
    settle();
  }

  // Looks in the key window and not in the shake screen, because the panel lies over everything
  // and can appear after that screen has been left. Null means that no panel is up.
  std::shared_ptr<ShowShakeCoinView> panel() {
    auto window = ui::Application::shared().keyWindow();
    return window ? std::dynamic_pointer_cast<ShowShakeCoinView>(window->viewWithTag(ShowShakeCoinView::kTag))
                  : nullptr;
  }

  static std::size_t shakeSounds() { return media::SystemSound::playCount("dance.mp3"); }
  static std::size_t coinSounds() { return media::SystemSound::playCount("shake_coin_music.mp3"); }

  // Closes the panel with a tap and lets it slide out.
  void closePanel() {
    h.tap(panel());
    // The panel stays in the window until the slide is over, so panel() would still find it
    // without this step.
    h.advance(ShowShakeCoinView::kSlideDuration);
  }

  std::shared_ptr<ShakeVC> screen;
};

TEST_F(ShakeScreen, OpeningMarksTheDayCountsTheVisitAndTakesMotion) {
  ASSERT_TRUE(open());
  EXPECT_TRUE(foundation::UserDefaults::standard().boolFor(AppGeneral::getShakeTag()));
  const auto& events = services::Analytics::shared().events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "ShakeClicked"), 1);
  EXPECT_EQ(screen->labelTitle()->text(), "摇一摇");
  EXPECT_TRUE(screen->isFirstResponder());
  EXPECT_EQ(tabStack(3)->navigationBar().backgroundImage()->name(), "shake_head");
  // 64 is taken at the top, which leaves 568 - 64 = 504.
  EXPECT_EQ(screen->scroView()->frame(), (ui::Rect{0, 64, 320, 504}));
  // 15 at each side leaves 320 - 30 = 290, and the height follows the 516 by 513 proportion, about
  // 288.3.
  EXPECT_EQ(screen->imgBg()->frame(), (ui::Rect{15, 30, 290, 290.0 * 513 / 516}));
  // Opening the screen asks for nothing; the request waits for a shake.
  EXPECT_TRUE(received(kShakePath).empty());

  h.back();
  h.advance(ui::NavigationController::kTransitionDuration);
  // The bar is shared by the whole stack, so the screen has to put the usual picture back when it
  // leaves.
  EXPECT_EQ(tabStack(3)->navigationBar().backgroundImage()->name(), "nav_head.png");
}

TEST_F(ShakeScreen, AShakePlaysWobblesAndAsksOnceAtATime) {
  open();
  // Holding the answer keeps the screen in its asking state for the second shake below.
  auto held = finding->holdNext(kShakePath);
  h.shake();
  ASSERT_TRUE(held->waitArrived());
  EXPECT_EQ(shakeSounds(), 1u);
  auto wobble =
      std::dynamic_pointer_cast<ui::BasicAnimation>(screen->imgBg()->layer().animationForKey(ShakeVC::kWobbleKey));
  ASSERT_TRUE(wobble);
  EXPECT_EQ(wobble->keyPath, "transform.rotation.z");
  // The angle passes through a float before it is stored as a double, so the expected value needs
  // the same rounding; plain pi / 32 would differ by more than the comparison allows.
  EXPECT_DOUBLE_EQ(std::get<double>(wobble->toValue), static_cast<float>(std::numbers::pi / 32));
  EXPECT_DOUBLE_EQ(std::get<double>(wobble->fromValue), -static_cast<float>(std::numbers::pi / 32));
  EXPECT_EQ(wobble->duration, 0.1);
  EXPECT_TRUE(wobble->autoreverses);
  EXPECT_EQ(wobble->repeatCount, 5);
  EXPECT_TRUE(screen->isRequest());

  h.shake();
  EXPECT_EQ(shakeSounds(), 1u) << "a shake while asking does nothing";
  held->release();
  settle();
  EXPECT_FALSE(screen->isRequest());
  // The second shake was dropped, not kept for later: after the answer there is still one request.
  EXPECT_EQ(received(kShakePath).size(), 1u);
}

TEST_F(ShakeScreen, CoinsShowTheChestAndAShowerAfterWhichTheChestWobbles) {
  open();
  finding->queueShake({{"kind", 1}, {"coin_count", 5}});
  shake();
  auto shown = panel();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown, screen->shakeView());
  EXPECT_EQ(shown->bagView()->image()->name(), "chest");
  EXPECT_EQ(shown->labelResult()->text(), "恭喜您获得 5 枚金币");
  const double cardHeight = 20 + 207 + 5 + 24 + 25;
  // The card is 20 + 207 + 5 + 24 + 25 = 281 high, so y is (568 - 281) / 2 - 60 = 83.5.
  EXPECT_EQ(shown->viewBottom()->frame(), (ui::Rect{22, (568 - cardHeight) / 2 - 60, 276, cardHeight}));
  EXPECT_EQ(coinSounds(), 0u) << "the shower waits for the card";

  h.advance(ShowShakeCoinView::kSlideDuration);
  EXPECT_EQ(coinSounds(), 1u);
  // The last coin leaves 1.39 s after the first and flies for 1 s.
  h.advance(1.39 + ShowShakeCoinView::kCoinFlight - 0.005);
  // 2.385 s into the shower the last coin is 0.005 s from landing. The step of 0.01 s below takes
  // the clock to 2.395 s, just past its landing at 2.39 s.
  EXPECT_EQ(ShowShakeCoinView::finishedCoins(), ShowShakeCoinView::kCoinCount - 1);
  EXPECT_FALSE(shown->bagView()->layer().animationForKey(ShowShakeCoinView::kChestWobbleKey));
  h.advance(0.01);
  EXPECT_EQ(ShowShakeCoinView::finishedCoins(), ShowShakeCoinView::kCoinCount);
  auto wobble = std::dynamic_pointer_cast<ui::BasicAnimation>(
      shown->bagView()->layer().animationForKey(ShowShakeCoinView::kChestWobbleKey));
  // The wobble is started by the last coin to land, which is why it was missing a moment ago.
  ASSERT_TRUE(wobble);
  EXPECT_EQ(std::get<double>(wobble->toValue), 0.2);
  EXPECT_EQ(wobble->repeatCount, 4);
  EXPECT_TRUE(shown->viewCoin()->subviews().empty()) << "every coin landed and went";
  EXPECT_TRUE(shown->coinTagsArr().empty());
}

TEST_F(ShakeScreen, LaterShakesStillPlayTheShakeSoundAfterAWin) {
  open();
  finding->queueShake({{"kind", 1}, {"coin_count", 5}});
  shake();
  // Lets the panel slide in and its shower play before it is closed.
  h.advance(3);
  closePanel();
  EXPECT_FALSE(panel());
  shake();
  // One for each shake; the coins have their own sound, which is counted apart.
  EXPECT_EQ(shakeSounds(), 2u);
}

TEST_F(ShakeScreen, NothingWonShowsTheEmptyChestWithoutAShower) {
  open();
  // The same kind as a win; the count of 0 alone selects the other picture and text and leaves out
  // the shower.
  finding->queueShake({{"kind", 1}, {"coin_count", 0}});
  shake();
  auto shown = panel();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->bagView()->image()->name(), "shakeEmpty");
  EXPECT_EQ(shown->labelResult()->text(), "换个姿势继续摇！");
  h.advance(3);
  EXPECT_EQ(coinSounds(), 0u);
  EXPECT_TRUE(shown->viewCoin()->subviews().empty());
  closePanel();
  shake();
  EXPECT_EQ(shakeSounds(), 2u);
}

TEST_F(ShakeScreen, AShakeWhileThePanelShowsOrClosesDoesNothing) {
  open();
  // No prize is queued here: the server's own answer brings up a panel as well.
  shake();
  ASSERT_TRUE(panel());
  h.shake();
  h.tap(panel());
  // Stops halfway through the slide, when the panel has been dismissed but is still in the window.
  // A shake must not count yet.
  h.advance(ShowShakeCoinView::kSlideDuration / 2);
  h.shake();
  EXPECT_EQ(received(kShakePath).size(), 1u);
  EXPECT_EQ(shakeSounds(), 1u);
  h.advance(ShowShakeCoinView::kSlideDuration / 2);
  EXPECT_FALSE(panel());
  shake();
  EXPECT_EQ(received(kShakePath).size(), 2u);
}

TEST_F(ShakeScreen, ACouponShowsItsTitleAndItsButtonOpensTheCoinStore) {
  open();
  // The coin count of 9 is there to be ignored: for kind 2 the title is shown.
  finding->queueShake({{"kind", 2}, {"coin_count", 9}, {"coupon_title", "充值满100元送20元"}});
  shake();
  auto shown = panel();
  ASSERT_TRUE(shown && shown->btnBottom());
  EXPECT_EQ(shown->imgCoupons()->image()->name(), "coupon");
  EXPECT_EQ(shown->labelResult()->text(), "充值满100元送20元");
  EXPECT_EQ(shown->labelResult()->frame(), (ui::Rect{15, 90, 204, 70}));
  // y is (568 - 267) / 2 - 60 = 90.5, raised by the same 60 as the coin card.
  EXPECT_EQ(shown->viewBottom()->frame(), (ui::Rect{0, (568 - 267) / 2.0 - 60, 320, 267}));
  h.advance(3);
  EXPECT_EQ(coinSounds(), 0u) << "no shower for a coupon";

  h.tap(shown->btnBottom());
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_TRUE(std::dynamic_pointer_cast<CoinStoreVC>(tabStack(3)->topViewController()));
  // The button also takes the panel away; left in the window, it would cover the store.
  EXPECT_FALSE(panel());
}

TEST_F(ShakeScreen, NoShakesLeftShowsTheServersTextOrTheFixedOne) {
  open();
  // Uses up the day's allowance. The panel has to be closed each time, or the next shake would be
  // ignored and not counted.
  for (int i = 0; i < demo::DiscoveryHandlers::kShakesPerDay; ++i) {
    shake();
    closePanel();
  }
  shake();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().title(), "");
  EXPECT_EQ(h.alert().message(), kShakeLimitText);
  h.alert().click("我知道了");
  EXPECT_FALSE(panel());

  // Result 223 brings up the alert, here with the message sent along; the test below shows that
  // result 0 brings up a toast instead.
  finding->scriptNext(kShakePath, demo::ServerReply::json({{"result", 223}, {"msg", "明天再来"}}));
  shake();
  EXPECT_EQ(h.alert().message(), "明天再来");
  h.alert().click("我知道了");
  EXPECT_FALSE(screen->isRequest());
}

TEST_F(ShakeScreen, OtherRefusalsToastTheirMessageAndAFailureShowsNothing) {
  open();
  finding->scriptNext(kShakePath, demo::ServerReply::json({{"result", 0}, {"msg", "活动已结束"}}));
  shake();
  EXPECT_TRUE(h.overlays().showing("活动已结束"));
  h.advance(0.4);
  EXPECT_FALSE(h.overlays().showing("活动已结束"));

  // Clears the first toast's traces, so that the failure is judged by itself.
  h.overlays().clear();
  finding->scriptNext(kShakePath, demo::ServerReply::raw("", 500));
  shake();
  EXPECT_EQ(h.overlays().onScreenCount(), 0u);
  EXPECT_FALSE(h.alertShowing());
  EXPECT_FALSE(screen->isRequest()) << "the user may shake again";
  shake();
  // The refusal, the failure and the retry each reached the server, so neither error left the
  // screen stuck in its asking state.
  EXPECT_EQ(received(kShakePath).size(), 3u);
}

TEST_F(ShakeScreen, AnAnswerAfterLeavingStillShowsItsPanel) {
  open();
  auto held = finding->holdNext(kShakePath);
  h.shake();
  ASSERT_TRUE(held->waitArrived());
  // Leaves while the answer is still held, so it arrives when the shake screen is no longer on the
  // stack.
  h.back();
  h.advance(ui::NavigationController::kTransitionDuration);
  held->release();
  settle();
  auto shown = panel();
  ASSERT_TRUE(shown) << "over the find tab";
  EXPECT_TRUE(std::dynamic_pointer_cast<FindVC>(tabStack(3)->topViewController()));
}

TEST_F(ShakeScreen, OnlyTheShakeMotionCounts) {
  open();
  // Calls the handler directly, because the harness's shake would send the motion that does count.
  screen->motionEnded(ui::EventSubtype::None, {});
  settle();
  EXPECT_TRUE(received(kShakePath).empty());
}

}  // namespace

namespace {

TEST_F(ShakeScreen, CoinsOfAClosedPanelFlyOnInIt) {
  open();
  finding->queueShake({{"kind", 1}, {"coin_count", 3}});
  shake();
  auto shown = panel();
  ASSERT_TRUE(shown);
  // Half a second into the shower, with coins in the air and others yet to leave.
  h.advance(ShowShakeCoinView::kSlideDuration + 0.5);
  closePanel();
  // The panel is out of the window, but shown still owns it, so its coins and chest can be read
  // below.
  EXPECT_FALSE(shown->window());
  h.advance(2);
  EXPECT_EQ(ShowShakeCoinView::finishedCoins(), ShowShakeCoinView::kCoinCount);
  EXPECT_TRUE(shown->bagView()->layer().animationForKey(ShowShakeCoinView::kChestWobbleKey));
}

}  // namespace
