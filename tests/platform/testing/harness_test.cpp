#include "platform/testing/harness.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/log.h"
#include "platform/foundation/files.h"
#include "platform/foundation/locale_defaults.h"
#include "platform/foundation/shared.h"
#include "platform/net/http_client.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/window.h"

namespace {

using foundation::make;

// A screen with a "下一步" button that pushes a detail screen, whose "删除" button asks in an
// alert and shows a toast for 1 s after the confirmation.
class DetailScreen : public ui::ViewController, public ui::AlertViewDelegate {
 public:
  void viewDidLoad() override {
    auto remove = make<ui::Button>(ui::Rect{100, 300, 120, 44});
    remove->setTitle("删除");
    remove->addTarget(weakSelf<DetailScreen>(), &DetailScreen::askToDelete, ui::ControlEvent::TouchUpInside);
    view()->addSubview(remove);
  }
  void askToDelete() {
    alert_ = make<ui::AlertView>("确认删除?", "", weakSelf<DetailScreen>(), "取消", std::vector<std::string>{"确定"});
    alert_->show();
  }
  void clickedButton(ui::AlertView& alert, int index) override {
    if (index == alert.cancelButtonIndex()) return;
    auto window = ui::Application::shared().keyWindow();
    auto hud = ui::ProgressHud::show(*window, true);
    hud->setMode(ui::ProgressHudMode::Text);
    hud->setLabelText("已删除");
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(true, 1.0);
  }

 private:
  std::shared_ptr<ui::AlertView> alert_;
};

class ListScreen : public ui::ViewController {
 public:
  void viewDidLoad() override {
    auto next = make<ui::Button>(ui::Rect{100, 200, 120, 44});
    next->setTitle("下一步");
    next->addTarget(weakSelf<ListScreen>(), &ListScreen::openDetail, ui::ControlEvent::TouchUpInside);
    view()->addSubview(next);
  }
  void openDetail() { navigationController()->pushViewController(make<DetailScreen>(), true); }
};

TEST(Harness, TapPushAlertAndToastThroughTheClock) {
  testkit::Harness h;
  h.showInNavigation(make<ListScreen>());
  ASSERT_TRUE(h.tap(h.find(testkit::byText("下一步"))));
  EXPECT_EQ(h.stack().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<DetailScreen>(h.top()));
  EXPECT_FALSE(h.exists(testkit::byText("下一步"))) << "the list's view left the screen";

  ASSERT_TRUE(h.tap(h.find(testkit::byText("删除"))));
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().title(), "确认删除?");
  h.alert().click("确定");
  EXPECT_FALSE(h.alertShowing());
  EXPECT_TRUE(h.overlays().showing("已删除"));
  EXPECT_FALSE(h.catcher(h.find(testkit::byText("删除"))) == h.find(testkit::byText("删除")))
      << "the HUD covers the screen while it shows";
  h.advance(1.0);
  EXPECT_TRUE(h.overlays().onScreenCount() == 1) << "fading";
  h.advance(0.3);
  EXPECT_FALSE(h.overlays().showing("已删除"));
  EXPECT_EQ(h.overlays().onScreenCount(), 0u);

  EXPECT_TRUE(h.back());
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_EQ(h.stack().size(), 1u);
  EXPECT_FALSE(h.back()) << "nothing to go back to";
}

TEST(Harness, BackAsksTheGestureDelegate) {
  struct NeverBack : ui::GestureRecognizerDelegate {
    int asked = 0;
    bool shouldBegin(ui::GestureRecognizer&) override {
      ++asked;
      return false;
    }
  };
  testkit::Harness h;
  auto navigation = h.showInNavigation(make<ui::ViewController>());
  navigation->pushViewController(make<ui::ViewController>(), false);
  auto refusing = std::make_shared<NeverBack>();
  navigation->interactivePopGestureRecognizer()->setDelegate(refusing);
  EXPECT_FALSE(h.back());
  EXPECT_EQ(refusing->asked, 1);
  EXPECT_EQ(h.stack().size(), 2u);
}

TEST(Harness, FailuresNameWhatIsOnScreenAndWhatCaughtTheTouch) {
  testkit::Harness h;
  auto button = make<ui::Button>(ui::Rect{0, 100, 100, 40});
  button->setTitle("登录");
  h.window().addSubview(button);
  EXPECT_NONFATAL_FAILURE(h.find(testkit::byText("注册")), "no view with text \"注册\" on screen");
  auto cover = make<ui::View>(h.window().bounds());
  cover->setTag(2000);
  h.window().addSubview(cover);
  EXPECT_NONFATAL_FAILURE(h.tap(button), "lands on View {{0, 0}, {320, 568}} tag=2000");
  EXPECT_EQ(h.catcher(button), cover);
  EXPECT_EQ(h.overlays().withTag(2000), cover);
  cover->setUserInteractionEnabled(false);
  int taps = 0;
  button->addAction([&](ui::Control&) { ++taps; }, ui::ControlEvent::TouchUpInside);
  EXPECT_TRUE(h.tap(button)) << "a cover without interaction lets touches through";
  EXPECT_EQ(taps, 1);
}

struct TinyApp : ui::Responder, ui::ApplicationDelegate {
  std::shared_ptr<ui::Window> window;
  std::vector<std::string> calls;
  bool didFinishLaunching(ui::Application&, const foundation::Value&) override {
    window = make<ui::Window>(ui::Screen::main().bounds());
    auto root = make<ui::ViewController>();
    root->setTitle("首页");
    window->setRootViewController(make<ui::NavigationController>(root));
    window->makeKeyAndVisible();
    calls.push_back("launched");
    return true;
  }
  void didBecomeActive(ui::Application&) override { calls.push_back("active"); }
  void didEnterBackground(ui::Application&) override { calls.push_back("background"); }
  void willTerminate(ui::Application&) override { calls.push_back("terminate"); }
  bool openURL(ui::Application&, const std::string& url, const std::string&, const foundation::Value&) override {
    calls.push_back("open " + url);
    return true;
  }
};

TEST(Harness, LaunchesAnAppThatMakesItsOwnWindow) {
  testkit::Harness h;
  auto app = h.launch<TinyApp>();
  EXPECT_EQ(ui::Application::shared().keyWindow(), app->window);
  EXPECT_TRUE(h.exists(testkit::byText("首页")));
  h.becomeActive();
  EXPECT_TRUE(h.openURL("wx1234://pay"));
  h.enterBackground();
  h.terminate();
  EXPECT_EQ(app->calls, (std::vector<std::string>{"launched", "active", "open wx1234://pay", "background", "terminate"}));
  EXPECT_EQ(h.notifications().names("Application"),
            (std::vector<std::string>{ui::notify::kApplicationDidFinishLaunching, ui::notify::kApplicationDidBecomeActive,
                                      ui::notify::kApplicationWillResignActive, ui::notify::kApplicationDidEnterBackground,
                                      ui::notify::kApplicationWillTerminate}));
  std::vector<std::string> chain;
  for (auto r = app->window->nextResponder(); r; r = r->nextResponder()) chain.push_back(r->className());
  EXPECT_EQ(chain, (std::vector<std::string>{"Application", "Responder"})) << "the app delegate ends the chain";
}

struct Counter {
  static inline int alive = 0;
  Counter() { ++alive; }
  ~Counter() { --alive; }
};

TEST(Harness, SetsUpTheWorldAndPutsTheProcessBack) {
  const std::string localeBefore = foundation::defaultLocale();
  {
    testkit::Harness h;
    EXPECT_EQ(foundation::clock().now(), testkit::Harness::kStart);
    EXPECT_TRUE(dispatch::isManual());
    EXPECT_EQ(foundation::defaultLocale(), "zh_CN");
    EXPECT_EQ(foundation::defaultTimeZone(), "Asia/Shanghai");
    EXPECT_EQ(foundation::files::sandboxRoot(), h.sandboxRoot());
    EXPECT_EQ(h.window().bounds(), (ui::Rect{0, 0, 320, 568}));
    EXPECT_TRUE(h.window().isKeyWindow());
    foundation::Shared<Counter>::instance();
    EXPECT_EQ(Counter::alive, 1);
  }
  EXPECT_EQ(Counter::alive, 0) << "shared instances go at teardown";
  EXPECT_TRUE(foundation::usingSystemClock());
  EXPECT_FALSE(dispatch::isManual());
  EXPECT_EQ(foundation::defaultLocale(), localeBefore);
}

TEST(Harness, TeardownDropsWorkLeftOnTheQueues) {
  std::atomic<bool> ran{false};
  auto captured = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = captured;
  {
    testkit::Harness h;
    dispatch::Queue::global().async([&ran, captured] { ran = true; });
    captured.reset();
  }
  // Leaving manual mode must not hand the item to a worker that runs it in the next world.
  EXPECT_FALSE(ran.load());
  EXPECT_TRUE(watch.expired()) << "the item is dropped at teardown";
}

TEST(LogCapture, KeepsEveryLineLoggedFromSeveralThreadsAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kLinesEach = 100;
  testkit::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLinesEach; ++i) foundation::logf("worker %d line %d", t, i);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(capture.lines().size(), static_cast<size_t>(kThreads * kLinesEach));
  EXPECT_TRUE(capture.contains("worker 3 line 99"));
}

TEST(Harness, HttpRequestsWaitForTheTestsAnswer) {
  testkit::Harness h;
  std::string body;
  net::HttpClient().get("http://app.example.com/velqo/version?x=1", [&](const net::Response& response) {
    body = response.body;
  });
  auto call = h.http().expect("velqo/version");
  ASSERT_TRUE(call);
  call.respond(200, {}, "ok");
  EXPECT_EQ(body, "") << "completions run on the main loop";
  h.runUntilIdle();
  EXPECT_EQ(body, "ok");
}

TEST(Harness, PumpUntilWaitsForRealThreadsWithinItsTimeout) {
  testkit::Harness h;
  std::atomic<bool> done{false};
  std::thread worker([&] { done = true; });
  EXPECT_TRUE(h.pumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_FALSE(h.pumpUntil([] { return false; }, 0.02));
}

}  // namespace
