// A run's actions on what has no text of its own to tap: segments, switches, text views,
// action sheets, the edit menu, drags, shakes; and actions that cannot succeed failing at once.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/testing/screen.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/window.h"
#include "tests/platform/testing/script_fixture.h"

namespace {

using foundation::make;
using testkit::parseAll;
using testkit::runScript;

// A segmented control saying what the label shows, two rows with switches, a text view, a
// password field, and a button with a sheet of choices.
class ControlsScreen : public ui::ViewController, public ui::TableViewDataSource, public ui::ActionSheetDelegate {
 public:
  void viewDidLoad() override {
    segments = make<ui::SegmentedControl>(std::vector<std::string>{" 日榜 ", " 总榜 "});
    segments->setFrame({20, 70, 200, 30});
    segments->setSelectedSegmentIndex(0);
    segments->addAction([this](ui::Control&) { chosen->setText("选中 " + std::to_string(segments->selectedSegmentIndex())); },
                        ui::ControlEvent::ValueChanged);
    chosen = make<ui::Label>(ui::Rect{230, 75, 80, 20});
    chosen->setText("选中 0");
    auto table = make<ui::TableView>(ui::Rect{0, 110, 320, 88});
    table->setDataSource(weakSelf<ControlsScreen>());
    for (int tag : {7, 8}) {
      auto toggle = make<ui::Switch>(ui::Rect{0, 0, 51, 31});
      toggle->setTag(tag);
      switches.push_back(toggle);
    }
    text = make<ui::TextView>(ui::Rect{20, 210, 280, 60});
    text->setPlaceholder("请输入聊天内容");
    password = make<ui::TextField>(ui::Rect{20, 280, 280, 30});
    password->setPlaceholder("密码");
    password->setSecureTextEntry(true);
    auto more = make<ui::Button>(ui::Rect{20, 320, 100, 30});
    more->setTitle("更多");
    more->addAction([this](ui::Control&) { openSheet(); }, ui::ControlEvent::TouchUpInside);
    for (const auto& part : std::vector<std::shared_ptr<ui::View>>{segments, chosen, table, text, password, more}) {
      view()->addSubview(part);
    }
    table->reloadData();
  }
  int numberOfRows(ui::TableView&, int) override { return 2; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath path) override {
    auto cell = make<ui::TableViewCell>();
    cell->textLabel().setText(path.row == 0 ? "主动打招呼" : "守护隐藏");
    cell->setAccessoryView(switches[static_cast<size_t>(path.row)]);
    return cell;
  }
  void openSheet() {
    sheet = make<ui::ActionSheet>("", weakSelf<ControlsScreen>(), "取消", "", std::vector<std::string>{"举报", "加入黑名单"});
    sheet->showInView(*view());
  }
  void clickedButton(ui::ActionSheet& from, int index) override { choice = from.buttonTitle(index); }

  std::shared_ptr<ui::SegmentedControl> segments;
  std::shared_ptr<ui::Label> chosen;
  std::vector<std::shared_ptr<ui::Switch>> switches;
  std::shared_ptr<ui::TextView> text;
  std::shared_ptr<ui::TextField> password;
  std::shared_ptr<ui::ActionSheet> sheet;
  std::string choice;
};

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = make<ControlsScreen>();
    h.showInNavigation(screen);
  }
  std::string run(const std::vector<std::string>& words, double patience = 5) {
    return runScript(h, parseAll(words), patience, &printed);
  }

  testkit::Harness h;
  std::shared_ptr<ControlsScreen> screen;
  std::string printed;
};

TEST_F(Controls, SegmentsAreTappedByTitleAndSwitchesByTheirRowsLabelOrTag) {
  EXPECT_EQ(run({"tap:总榜", "see:选中 1", "tap:主动打招呼", "tap:守护隐藏", "tag:8", "print"}), "");
  EXPECT_EQ(screen->segments->selectedSegmentIndex(), 1);
  EXPECT_TRUE(screen->switches[0]->isOn());
  EXPECT_FALSE(screen->switches[1]->isOn()) << "flipped by its label, then back by its tag";
  EXPECT_NE(printed.find("segment=\" 日榜 \" segment=\" 总榜 \" selected=\" 总榜 \""), std::string::npos) << printed;
  EXPECT_NE(printed.find("Switch {{254, 6.5}, {51, 31}} on tag=7"), std::string::npos) << printed;
  EXPECT_NE(printed.find("Switch {{254, 6.5}, {51, 31}} off tag=8"), std::string::npos) << printed;
}

TEST_F(Controls, TextViewsShowTheirPlaceholderThenWhatIsTyped) {
  EXPECT_EQ(run({"see:请输入聊天内容", "tap:请输入聊天内容", "type:晚上一起听歌吗", "see:一起听歌", "print"}), "");
  EXPECT_EQ(screen->text->text(), "晚上一起听歌吗");
  EXPECT_NE(printed.find("TextView {{20, 210}, {280, 60}} text=\"晚上一起听歌吗\" placeholder=\"请输入聊天内容\""),
            std::string::npos)
      << printed;
}

TEST_F(Controls, PasswordsShowAsDotsInPrintsAndFailures) {
  const std::string failure = run({"tap:密码", "type:abc123", "print", "see:abc123"}, 1);
  EXPECT_EQ(screen->password->text(), "abc123");
  EXPECT_EQ(printed.find("abc123"), std::string::npos) << printed;
  EXPECT_NE(printed.find("text=\"••••••\""), std::string::npos) << printed;
  EXPECT_NE(failure.find("see:abc123: no shown text holds"), std::string::npos) << failure;
  EXPECT_EQ(failure.find("abc123", failure.find("holds") + 12), std::string::npos) << failure;
}

TEST_F(Controls, AnActionSheetIsChosenFromByTitleAndTakesEveryTouchWhileUp) {
  EXPECT_EQ(run({"tap:更多", "see:加入黑名单", "print", "tap:举报"}), "");
  EXPECT_EQ(screen->choice, "举报");
  EXPECT_FALSE(screen->sheet->isVisible());
  EXPECT_NE(printed.find("ActionSheet title=\"\" button=\"举报\" button=\"加入黑名单\" button=\"取消\""),
            std::string::npos)
      << printed;

  const std::string failure = run({"tap:更多", "tap:总榜"}, 1);
  EXPECT_NE(failure.find("tap:总榜: the action sheet \"\" has no button \"总榜\""), std::string::npos) << failure;
  EXPECT_EQ(screen->segments->selectedSegmentIndex(), 0);
}

TEST_F(Controls, TheEditMenusItemsAreChosenByTitle) {
  std::string chose;
  auto& menu = ui::MenuController::shared();
  menu.setMenuItems({{"复制", [&] { chose = "复制"; }}, {"删除", [&] { chose = "删除"; }}});
  menu.setTargetRect({0, 0, 100, 20}, screen->chosen);
  menu.setMenuVisible(true, false);
  EXPECT_EQ(run({"see:删除", "print", "tap:删除"}), "");
  EXPECT_EQ(chose, "删除");
  EXPECT_FALSE(menu.isMenuVisible());
  EXPECT_NE(printed.find("Menu item=\"复制\" item=\"删除\""), std::string::npos) << printed;
}

// A handle that follows a pan, an area that follows touches, and a list to scroll; the screen
// takes shakes as first responder.
class GestureScreen : public ui::ViewController {
 public:
  void viewDidLoad() override {
    handle = make<ui::View>(ui::Rect{20, 80, 40, 40});
    handle->setAccessibilityIdentifier("handle");
    auto pan = make<ui::PanGestureRecognizer>();
    pan->addAction([this](ui::GestureRecognizer& gesture) {
      const ui::Point at = gesture.locationIn(nullptr);
      if (gesture.state() == ui::GestureState::Began) start = at;
      handle->setFrame({20 + at.x - start.x, 80 + at.y - start.y, 40, 40});
      if (gesture.state() == ui::GestureState::Ended) ++pans;
    });
    handle->addGestureRecognizer(pan);
    list = make<ui::ScrollView>(ui::Rect{0, 400, 320, 168});
    list->setContentSize({320, 1000});
    for (const auto& part : std::vector<std::shared_ptr<ui::View>>{handle, list}) view()->addSubview(part);
  }
  void touchesMoved(const ui::Touch& touch) override {
    moved.x += touch.windowLocation.x - touch.previousWindowLocation.x;
    moved.y += touch.windowLocation.y - touch.previousWindowLocation.y;
  }
  bool canBecomeFirstResponder() const override { return true; }
  void motionEnded(ui::EventSubtype motion, const ui::MotionEvent&) override {
    shakes += motion == ui::EventSubtype::MotionShake;
  }

  std::shared_ptr<ui::View> handle;
  std::shared_ptr<ui::ScrollView> list;
  ui::Point start;
  ui::Point moved;
  int pans = 0;
  int shakes = 0;
};

TEST(ScreenScriptGestures, DragsMoveWhatFollowsTheFingerAndShakesReachTheFirstResponder) {
  testkit::Harness h;
  auto screen = make<GestureScreen>();
  h.showInNavigation(screen);
  ASSERT_TRUE(screen->becomeFirstResponder());
  EXPECT_EQ(runScript(h, parseAll({"drag:handle:100,30", "drag:200,300:-40,25", "drag:160,480:0,-200", "shake"}), 5,
                      nullptr),
            "");
  EXPECT_EQ(screen->pans, 1);
  EXPECT_EQ(screen->handle->frame().origin, (ui::Point{120, 110}));
  EXPECT_EQ(screen->moved, (ui::Point{-40, 25})) << "touches from a point of the window";
  EXPECT_EQ(screen->list->contentOffset().y, 200) << "a list drags its content";
  EXPECT_EQ(screen->shakes, 1);
}

// A button under a result panel that covers the window, as the shake's does: a translucent
// overlay that closes when tapped anywhere, its text under a layer that takes touches; and a
// panel of keys parked below the window's bottom edge.
class PanelScreen : public ui::ViewController {
 public:
  void viewDidLoad() override {
    auto button = make<ui::Button>(ui::Rect{20, 100, 100, 30});
    button->setTitle("领取");
    button->addAction([this](ui::Control&) { ++presses; }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(button);
    keys = make<ui::View>(ui::Rect{0, ui::Screen::main().bounds().height(), 320, 200});
    for (int i = 0; i < 3; ++i) {
      auto key = make<ui::Label>(ui::Rect{10.0 + 40 * i, 10, 30, 30});
      key->setText("键" + std::to_string(i));
      keys->addSubview(key);
    }
    view()->addSubview(keys);
  }
  void openPanel() {
    auto window = view()->window()->self<ui::Window>();
    panel = make<ui::View>(window->bounds());
    auto text = make<ui::Label>(ui::Rect{60, 200, 200, 30});
    text->setText("换个姿势继续摇！");
    panel->addSubview(text);
    auto cover = make<ui::View>(panel->bounds());
    cover->setUserInteractionEnabled(true);
    panel->addSubview(cover);
    auto tap = make<ui::TapGestureRecognizer>();
    tap->addAction([this](ui::GestureRecognizer&) { panel->removeFromSuperview(); });
    panel->addGestureRecognizer(tap);
    window->addSubview(panel);
  }

  std::shared_ptr<ui::View> keys;
  std::shared_ptr<ui::View> panel;
  int presses = 0;
};

TEST(ScreenScriptPoints, ATapAtAPointReachesWhatCoversTheScreenAsAFingerWould) {
  testkit::Harness h;
  auto screen = make<PanelScreen>();
  h.showInNavigation(screen);
  EXPECT_EQ(runScript(h, parseAll({"tap:70,115"}), 5, nullptr), "");
  EXPECT_EQ(screen->presses, 1) << "a point on a button presses it";

  screen->openPanel();
  const std::string covered = runScript(h, parseAll({"tap:换个姿势继续摇！"}), 1, nullptr);
  EXPECT_NE(covered.find("lands on"), std::string::npos) << covered;
  EXPECT_TRUE(screen->panel->window()) << "a text covered by the panel is not what a finger touches";
  EXPECT_EQ(runScript(h, parseAll({"tap:300,500"}), 5, nullptr), "");
  EXPECT_FALSE(screen->panel->window()) << "a tap anywhere closes the panel";
  EXPECT_EQ(screen->presses, 1);

  const std::string offScreen = runScript(h, parseAll({"tap:330,100"}), 20, nullptr);
  EXPECT_NE(offScreen.find("tap:330,100: {330, 100} is off the screen"), std::string::npos) << offScreen;

  auto alert = make<ui::AlertView>("", "每天最多可摇3次", std::weak_ptr<ui::AlertViewDelegate>{}, "我知道了",
                                   std::vector<std::string>{});
  alert->show();
  const std::string blocked = runScript(h, parseAll({"tap:70,115"}), 1, nullptr);
  EXPECT_NE(blocked.find("the alert \"\" is up: tap one of its buttons"), std::string::npos) << blocked;
  EXPECT_EQ(screen->presses, 1);
  EXPECT_EQ(runScript(h, parseAll({"tap:我知道了", "tap:70,115"}), 5, nullptr), "");
  EXPECT_EQ(screen->presses, 2);
}

// The app's run starts in the turn the app launched in: its window may show no screen yet, and
// its first screen is not laid out yet (the tab bar's buttons have no frames). A finger waits
// for the screen and meets it as it shows.
TEST(ScreenScriptPoints, AFirstTapAtAPointWaitsForTheFirstScreenAndMeetsItAsItShows) {
  testkit::Harness h;
  const std::string noScreen = runScript(h, parseAll({"tap:240,545"}), 1, nullptr);
  EXPECT_NE(noScreen.find("tap:240,545: the app shows no screen yet"), std::string::npos) << noScreen;

  auto tabs = make<ui::TabBarController>();
  tabs->setViewControllers({make<ui::ViewController>(), make<ui::ViewController>()});
  h.window().setRootViewController(tabs);
  EXPECT_EQ(runScript(h, parseAll({"tap:240,545"}), 5, nullptr), "");
  EXPECT_EQ(tabs->selectedIndex(), 1u) << "the tap lands on the second tab's button";
}

TEST(ScreenScriptPoints, WhatIsSeenAndWhatAFailureListsIsWhatShowsInTheWindow) {
  testkit::Harness h;
  auto screen = make<PanelScreen>();
  h.showInNavigation(screen);
  const std::string failure = runScript(h, parseAll({"see:键1"}), 1, nullptr);
  EXPECT_NE(failure.find("see:键1: no shown text holds \"键1\""), std::string::npos) << failure;
  EXPECT_NE(failure.find("shows: 领取"), std::string::npos) << failure;
  EXPECT_EQ(failure.find("键0"), std::string::npos) << "the parked keys are not listed: " << failure;

  // Raised into the window, the keys show; one the window's edge cuts still shows in part.
  screen->keys->setFrame({0, screen->view()->bounds().height() - 35, 320, 200});
  EXPECT_EQ(runScript(h, parseAll({"see:键1"}), 1, nullptr), "");
  // Inside a view that clips, only what lies within its bounds shows.
  auto window = screen->view()->window()->self<ui::Window>();
  auto clipping = make<ui::View>(ui::Rect{0, 300, 320, 50});
  clipping->setClipsToBounds(true);
  auto inside = make<ui::Label>(ui::Rect{10, 10, 100, 20});
  inside->setText("里面");
  auto outside = make<ui::Label>(ui::Rect{10, 60, 100, 20});
  outside->setText("外面");
  clipping->addSubview(inside);
  clipping->addSubview(outside);
  window->addSubview(clipping);
  const std::string clipped = runScript(h, parseAll({"see:外面"}), 1, nullptr);
  EXPECT_NE(clipped.find("里面"), std::string::npos) << clipped;
  EXPECT_EQ(clipped.find("外面", clipped.find("holds") + 12), std::string::npos) << clipped;
}

TEST(ScreenScriptLimits, TabsAndRowsThatAreNotThereFailAtOnce) {
  testkit::Harness h;
  h.showInTabs({make<ui::ViewController>(), make<ui::ViewController>()});
  double took = 0;
  const std::string noTab = runScript(h, parseAll({"tab:9"}), 20, nullptr, &took);
  EXPECT_NE(noTab.find("tab:9: the tab bar has 2 tabs"), std::string::npos) << noTab;
  EXPECT_LT(took, 1);
}

// A screen with a field that takes the focus two seconds after it shows, as an answer from the
// server would give it. The field starts in sight, parked below the window's bottom edge, or
// in a list scrolled away from it; it comes into sight as it takes the focus.
class LateFocusScreen : public ui::ViewController {
 public:
  enum class Field { InSight, ParkedBelow, ScrolledAway };
  static constexpr double kFocusAfter = 2;

  explicit LateFocusScreen(Field start) : start_(start) {}
  void viewDidLoad() override {
    field = make<ui::TextField>(ui::Rect{20, 100, 280, 30});
    list = make<ui::ScrollView>(ui::Rect{0, 64, 320, 100});
    list->setContentSize({320, 1000});
    view()->addSubview(list);
    if (start_ == Field::ScrolledAway) {
      field->setFrame({20, 300, 280, 30});
      list->addSubview(field);
    } else {
      if (start_ == Field::ParkedBelow) field->setFrame({20, ui::Screen::main().bounds().height(), 280, 30});
      view()->addSubview(field);
    }
    std::weak_ptr<LateFocusScreen> weak = weakSelf<LateFocusScreen>();
    foundation::RunLoop::main().postAfter(kFocusAfter, [weak] {
      if (auto screen = weak.lock()) screen->focusField();
    });
  }
  void focusField() {
    list->setContentOffset({0, 280});
    if (start_ == Field::ParkedBelow) {
      ui::View::animate(0.25, [raised = field] { raised->setFrame({20, 300, 280, 30}); });
    }
    field->becomeFirstResponder();
    focused = true;
  }

  std::shared_ptr<ui::TextField> field;
  std::shared_ptr<ui::ScrollView> list;
  bool focused = false;

 private:
  Field start_;
};

// Typing with nothing focused fails once the app is quiet where no field lies in sight, where
// waiting cannot help; where one does, or while the app waits for answers that may bring one
// into sight, it waits for the focus.
TEST(ScreenScriptLimits, TypingWhereNoFieldIsInSightFailsOnceTheAppIsQuiet) {
  using Field = LateFocusScreen::Field;
  constexpr const char* kNoField = "type:abc: no field has the focus (tap one first), and the screen shows none";
  const struct {
    const char* name;
    std::optional<Field> field;
    bool busyUntilFocused;
    const char* outcome;
    double atLeast;
    double below;
  } cases[] = {
      {"no field", std::nullopt, false, kNoField, 0, 1},
      {"a field focused later", Field::InSight, false, "", 2, 3},
      {"a field parked below the screen", Field::ParkedBelow, false, kNoField, 0, 1},
      {"a field in a list scrolled away from it", Field::ScrolledAway, false, kNoField, 0, 1},
      {"a field sliding in with the app's answer", Field::ParkedBelow, true, "", 2, 3},
      {"a field scrolled in with the app's answer", Field::ScrolledAway, true, "", 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testkit::Harness h;
    std::shared_ptr<LateFocusScreen> late;
    if (c.field) late = make<LateFocusScreen>(*c.field);
    h.showInNavigation(late ? std::static_pointer_cast<ui::ViewController>(late) : make<ui::ViewController>());
    std::function<bool()> busy;
    if (c.busyUntilFocused) busy = [late] { return !late->focused; };
    double took = 0;
    EXPECT_EQ(runScript(h, parseAll({"type:abc"}), 20, nullptr, &took, busy), c.outcome);
    EXPECT_GE(took, c.atLeast);
    EXPECT_LT(took, c.below);
    if (std::string(c.outcome).empty()) {
      EXPECT_EQ(late->field->text(), "abc");
    }
  }
}

}  // namespace
