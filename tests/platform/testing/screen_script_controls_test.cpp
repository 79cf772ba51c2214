// A run's actions on what has no text of its own to tap: segments, switches, text views,
// action sheets, the edit menu, drags, shakes; and actions that cannot succeed failing at once.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/screen.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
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

TEST(ScreenScriptLimits, TabsAndRowsThatAreNotThereFailAtOnce) {
  testkit::Harness h;
  h.showInTabs({make<ui::ViewController>(), make<ui::ViewController>()});
  double took = 0;
  const std::string noTab = runScript(h, parseAll({"tab:9"}), 20, nullptr, &took);
  EXPECT_NE(noTab.find("tab:9: the tab bar has 2 tabs"), std::string::npos) << noTab;
  EXPECT_LT(took, 1);
}

}  // namespace
