#include "platform/ui/view_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace {

using foundation::make;

// Writes its lifecycle into a shared journal, its destruction included.
class Screen : public ui::ViewController {
 public:
  Screen(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
  ~Screen() override { journal_.push_back(name_ + " released"); }
  void viewDidLoad() override { journal_.push_back(name_ + " didLoad"); }
  void viewWillAppear(bool) override { journal_.push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { journal_.push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { journal_.push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { journal_.push_back(name_ + " didDisappear"); }

 private:
  std::string name_;
  std::vector<std::string>& journal_;
};

class Lifecycle : public ::testing::Test {
 protected:
  std::shared_ptr<Screen> screen(const std::string& name) { return make<Screen>(name, journal); }
  std::vector<std::string> take() { return std::exchange(journal, {}); }

  std::vector<std::string> journal;
  testkit::Harness h;
};

TEST_F(Lifecycle, RootAppearsWhenShownAndTheOldRootIsReleased) {
  h.show(screen("A"));
  EXPECT_EQ(take(), (std::vector<std::string>{"A didLoad", "A willAppear", "A didAppear"}));
  EXPECT_EQ(h.top()->view()->frame(), ui::Screen::main().bounds()) << "a screen's view fills the window";
  h.show(screen("B"));
  EXPECT_EQ(take(), (std::vector<std::string>{"A willDisappear", "A didDisappear", "B didLoad", "B willAppear",
                                              "B didAppear", "A released"}));
}

TEST_F(Lifecycle, PushAndPopCallWillAtOnceDidAfterTheTransitionAndReleaseThePopped) {
  auto navigation = h.showInNavigation(screen("root"));
  take();
  navigation->pushViewController(screen("detail"), true);
  EXPECT_EQ(take(), (std::vector<std::string>{"root willDisappear", "detail didLoad", "detail willAppear"}));
  EXPECT_EQ(h.top()->className(), std::string("ViewController"));
  EXPECT_EQ(h.stack().size(), 2u) << "the stack changes at once";
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_EQ(take(), (std::vector<std::string>{"root didDisappear", "detail didAppear"}));

  auto popped = navigation->popViewController(true);
  ASSERT_TRUE(popped);
  popped.reset();
  EXPECT_EQ(take(), (std::vector<std::string>{"detail willDisappear", "root willAppear"}));
  h.advance(0.34);
  EXPECT_TRUE(journal.empty()) << "the transition is still running";
  h.advance(0.01);
  EXPECT_EQ(take(), (std::vector<std::string>{"detail didDisappear", "root didAppear", "detail released"}));
  EXPECT_EQ(navigation->popViewController(true), nullptr) << "the root stays";
}

TEST_F(Lifecycle, ANewTransitionFinishesTheRunningOne) {
  auto navigation = h.showInNavigation(screen("root"));
  navigation->pushViewController(screen("one"), true);
  take();
  navigation->pushViewController(screen("two"), false);
  EXPECT_EQ(take(), (std::vector<std::string>{"root didDisappear", "one didAppear", "one willDisappear", "two didLoad",
                                              "two willAppear", "one didDisappear", "two didAppear"}));
  navigation->popToRootViewController(false);
  EXPECT_EQ(take(), (std::vector<std::string>{"two willDisappear", "root willAppear", "two didDisappear",
                                              "root didAppear", "one released", "two released"}));
  h.advance(1);
  EXPECT_TRUE(journal.empty()) << "the first push's timer finds nothing left to finish";
}

TEST_F(Lifecycle, PresentAndDismissTakeFourTenthsAndReleaseThePresented) {
  h.show(screen("base"));
  take();
  bool presentedDone = false;
  h.top()->presentViewController(screen("modal"), true, [&] { presentedDone = true; });
  EXPECT_EQ(take(), (std::vector<std::string>{"base willDisappear", "modal didLoad", "modal willAppear"}));
  h.advance(0.4);
  EXPECT_TRUE(presentedDone);
  EXPECT_EQ(take(), (std::vector<std::string>{"base didDisappear", "modal didAppear"}));
  EXPECT_EQ(h.top()->presentingViewController(), h.window().rootViewController());
  EXPECT_FALSE(h.window().rootViewController()->view()->window()) << "covered full screen";

  h.window().rootViewController()->presentViewController(screen("second"), false);  // it presents already
  EXPECT_TRUE(h.logs().contains("Refused to present"));
  take();

  h.top()->dismissViewController(true);
  h.advance(0.4);
  EXPECT_EQ(take(), (std::vector<std::string>{"modal willDisappear", "base willAppear", "modal didDisappear",
                                              "base didAppear", "modal released"}));
  EXPECT_TRUE(h.window().rootViewController()->view()->window());
}

TEST_F(Lifecycle, TabsShowOneScreenAndAskTheDelegateOnTapsOnly) {
  struct Refusing : ui::TabBarControllerDelegate {
    std::vector<size_t> asked;
    bool shouldSelect(ui::TabBarController& tabs, ui::ViewController& candidate) override {
      for (size_t i = 0; i < tabs.viewControllers().size(); ++i) {
        if (tabs.viewControllers()[i].get() == &candidate) asked.push_back(i);
      }
      return asked.back() != 2;
    }
  };
  auto delegate = std::make_shared<Refusing>();
  auto tabs = h.showInTabs({screen("t0"), screen("t1"), screen("t2")});
  tabs->setDelegate(delegate);
  take();
  EXPECT_TRUE(h.selectTab(1));
  EXPECT_EQ(take(), (std::vector<std::string>{"t0 willDisappear", "t1 didLoad", "t1 willAppear", "t0 didDisappear",
                                              "t1 didAppear"}));
  EXPECT_FALSE(h.selectTab(2));
  EXPECT_EQ(tabs->selectedIndex(), 1u);
  tabs->setSelectedIndex(2);
  EXPECT_EQ(tabs->selectedIndex(), 2u);
  EXPECT_EQ(delegate->asked, (std::vector<size_t>{1, 2})) << "setSelectedIndex skips the delegate";
}

TEST(TabBar, SitsAtTheBottomAndHidesUnderAScreenThatAsksTo) {
  const struct {
    ui::Size screen;
    ui::Rect bar;
  } cases[] = {{{320, 568}, {0, 519, 320, 49}}, {{320, 480}, {0, 431, 320, 49}}, {{375, 667}, {0, 618, 375, 49}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen.height);
    testkit::Harness h({.bundleRoot = {}, .screenSize = c.screen});
    auto first = make<ui::NavigationController>(make<ui::ViewController>());
    auto tabs = h.showInTabs({first, make<ui::ViewController>(), make<ui::ViewController>(),
                              make<ui::ViewController>(), make<ui::ViewController>()});
    EXPECT_EQ(tabs->tabBar().frame(), c.bar);
    EXPECT_EQ(tabs->tabBar().buttons()[1]->frame().width(), c.screen.width / 5);
    auto pushed = make<ui::ViewController>();
    pushed->setHidesBottomBarWhenPushed(true);
    first->pushViewController(pushed, false);
    EXPECT_TRUE(tabs->tabBar().isHidden());
    first->popViewController(false);
    EXPECT_FALSE(tabs->tabBar().isHidden());
  }
}

TEST(Navigation, BarShowsTheTopItemAndABackButtonBelowIt) {
  testkit::Harness h;
  auto root = make<ui::ViewController>();
  root->setTitle("首页");
  auto navigation = h.showInNavigation(root);
  EXPECT_EQ(navigation->navigationBar().frame(), (ui::Rect{0, 20, 320, 44}));
  EXPECT_TRUE(h.exists(testkit::byText("首页")));
  auto detail = make<ui::ViewController>();
  navigation->pushViewController(detail, false);
  h.runUntilIdle();
  auto back = navigation->navigationBar().backButton();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->currentTitle(), "首页");
  auto custom = make<ui::Button>(ui::Rect{0, 0, 35, 35});
  detail->navigationItem().setLeftBarButtonItem(make<ui::BarButtonItem>(custom));
  h.runUntilIdle();
  EXPECT_EQ(custom->frame(), (ui::Rect{16, 4.5, 35, 35}));
  EXPECT_FALSE(back->superview()) << "a left item replaces the back button";
  detail->navigationItem().setLeftBarButtonItem(nullptr);
  h.runUntilIdle();
  ASSERT_TRUE(h.tap(back));
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// A screen whose first view is a table, under the navigation bar.
class TableScreen : public ui::ViewController {
 public:
  void viewDidLoad() override {
    table = make<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
    view()->addSubview(table);
    view()->addSubview(make<ui::View>(ui::Rect{0, 0, 10, 10}));
  }
  std::shared_ptr<ui::TableView> table;
};

// As on the phone: the bar's height and the status bar's become the top inset of the screen's
// first view when it scrolls, and its content starts below the bar.
TEST(Navigation, AScrollViewFirstInTheScreenIsInsetBelowTheBar) {
  const struct {
    const char* name;
    bool adjusts;
    bool translucent;
    bool barHidden;
    double inset;
  } cases[] = {{"translucent bar", true, true, false, 64},
               {"screen lays itself out", false, true, false, 0},
               {"opaque bar", true, false, false, 0},
               {"hidden bar", true, true, true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::Harness h;
    auto screen = make<TableScreen>();
    screen->setAutomaticallyAdjustsScrollViewInsets(c.adjusts);
    auto navigation = h.showInNavigation(make<ui::ViewController>());
    navigation->navigationBar().setTranslucent(c.translucent);
    navigation->setNavigationBarHidden(c.barHidden, false);
    navigation->pushViewController(screen, false);
    h.runUntilIdle();
    EXPECT_EQ(screen->table->contentInset().top, c.inset);
    EXPECT_EQ(screen->table->scrollIndicatorInsets().top, c.inset);
    EXPECT_EQ(screen->table->contentOffset().y, -c.inset);
    // Shown again (a pop back to it), the inset is not added twice.
    navigation->pushViewController(make<ui::ViewController>(), false);
    navigation->popViewController(false);
    h.runUntilIdle();
    EXPECT_EQ(screen->table->contentInset().top, c.inset);
  }
}

TEST(Navigation, TheBarShownOrHiddenMovesTheInsetWithIt) {
  testkit::Harness h;
  auto screen = make<TableScreen>();
  auto navigation = h.showInNavigation(screen);
  EXPECT_EQ(screen->table->contentInset().top, 64);
  navigation->setNavigationBarHidden(true, false);
  EXPECT_EQ(screen->table->contentInset().top, 0);
  EXPECT_EQ(screen->table->contentOffset().y, 0);
  navigation->setNavigationBarHidden(false, false);
  EXPECT_EQ(screen->table->contentInset().top, 64);
}

TEST(Navigation, TheResponderChainRunsFromViewsToScreensToTheApplication) {
  testkit::Harness h;
  auto root = make<ui::ViewController>();
  auto navigation = h.showInNavigation(root);
  auto child = make<ui::View>();
  root->view()->addSubview(child);
  std::vector<std::string> chain;
  for (auto r = child->nextResponder(); r; r = r->nextResponder()) chain.push_back(r->className());
  EXPECT_EQ(chain, (std::vector<std::string>{"View", "ViewController", "View", "NavigationController", "Window",
                                             "Application"}));
}

}  // namespace

namespace {

// Takes motion events as first responder and counts the shakes that reach it.
class ShakeScreen : public ui::ViewController {
 public:
  bool canBecomeFirstResponder() const override { return true; }
  void motionBegan(ui::EventSubtype, const ui::MotionEvent&) override { ++began; }
  void motionEnded(ui::EventSubtype motion, const ui::MotionEvent&) override {
    if (motion == ui::EventSubtype::MotionShake) ++shakes;
  }
  int began = 0;
  int shakes = 0;
};

// The root of a stack, passing motions on: they reach it through the pushed screen's chain.
class ShakeRoot : public ShakeScreen {
 public:
  bool canBecomeFirstResponder() const override { return false; }
};

TEST(Motion, AShakeGoesToTheScreenThatIsFirstResponder) {
  testkit::Harness h;
  auto screen = make<ShakeScreen>();
  h.showInNavigation(screen);
  h.shake();
  EXPECT_EQ(screen->shakes, 0) << "not first responder yet";
  ASSERT_TRUE(screen->becomeFirstResponder());
  EXPECT_TRUE(screen->isFirstResponder());
  h.shake();
  EXPECT_EQ(screen->began, 1);
  EXPECT_EQ(screen->shakes, 1);
}

TEST(Motion, AScreenWithoutAWindowOrUnwillingCannotBecomeFirstResponder) {
  testkit::Harness h;
  auto offscreen = make<ShakeScreen>();
  EXPECT_FALSE(offscreen->becomeFirstResponder());
  auto unwilling = make<ui::ViewController>();
  h.show(unwilling);
  EXPECT_FALSE(unwilling->becomeFirstResponder());
}

TEST(Motion, AFirstResponderScreenThatLeavesTheWindowIsForgotten) {
  testkit::Harness h;
  auto root = make<ShakeRoot>();
  auto navigation = h.showInNavigation(root);
  auto pushed = make<ShakeScreen>();
  navigation->pushViewController(pushed, false);
  h.runUntilIdle();
  ASSERT_TRUE(pushed->becomeFirstResponder());
  navigation->popViewController(false);
  h.runUntilIdle();
  EXPECT_FALSE(pushed->isFirstResponder());
  EXPECT_EQ(h.window().firstResponder(), nullptr);
  h.shake();
  EXPECT_EQ(pushed->shakes, 0);
}

TEST(Motion, AnUnhandledShakeTravelsUpTheChain) {
  testkit::Harness h;
  auto root = make<ShakeRoot>();
  auto navigation = h.showInNavigation(root);
  auto field = make<ui::View>();
  root->view()->addSubview(field);
  // A plain view passes the shake to its screen.
  field->motionEnded(ui::EventSubtype::MotionShake, {});
  EXPECT_EQ(root->shakes, 1);
}

}  // namespace
