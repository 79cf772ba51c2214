#include "platform/testing/screen_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/base/timer.h"
#include "platform/testing/harness.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "tests/platform/testing/script_fixture.h"

namespace {

using foundation::make;
using testkit::ScreenAction;
using testkit::ScreenScript;
using testkit::parseAll;
using testkit::runScript;

// A row's detail: its title comes a second after the screen, as if from a server; its button
// tells whether the screen had appeared when it was tapped.
class RowScreen : public ui::ViewController {
 public:
  explicit RowScreen(int row) : row_(row) {}
  void viewDidLoad() override {
    auto title = make<ui::Label>(ui::Rect{20, 100, 280, 20});
    view()->addSubview(title);
    foundation::RunLoop::main().postAfter(1, [title, row = row_] { title->setText("详情 " + std::to_string(row)); });
    auto button = make<ui::Button>(ui::Rect{20, 130, 100, 30});
    button->setTitle("关注");
    button->addAction([this](ui::Control&) { tappedAppeared.push_back(isAppeared()); }, ui::ControlEvent::TouchUpInside);
    view()->addSubview(button);
  }

  std::vector<bool> tappedAppeared;

 private:
  int row_;
};

// A list of 30 rows under a name field; a row opens its detail.
class PeopleScreen : public ui::ViewController,
                   public ui::TableViewDataSource,
                   public ui::TableViewDelegate,
                   public ui::TextFieldDelegate {
 public:
  void viewDidLoad() override {
    auto heading = make<ui::Label>(ui::Rect{20, 64, 200, 20});
    heading->setText("列表");
    view()->addSubview(heading);
    field_ = make<ui::TextField>(ui::Rect{20, 90, 280, 30});
    field_->setPlaceholder("名字");
    field_->setDelegate(weakSelf<PeopleScreen>());
    view()->addSubview(field_);
    auto table = make<ui::TableView>(ui::Rect{0, 130, 320, 438});
    table->setDataSource(weakSelf<PeopleScreen>());
    table->setDelegate(weakSelf<PeopleScreen>());
    view()->addSubview(table);
    table->reloadData();
  }
  int numberOfRows(ui::TableView&, int) override { return 30; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView&, ui::IndexPath path) override {
    auto cell = make<ui::TableViewCell>();
    cell->textLabel().setText("第" + std::to_string(path.row) + "行");
    return cell;
  }
  void didSelectRow(ui::TableView&, ui::IndexPath path) override {
    navigationController()->pushViewController(make<RowScreen>(path.row), true);
  }
  bool shouldReturn(ui::TextField& field) override {
    returned = field.text();
    return true;
  }

  std::string returned;

 private:
  std::shared_ptr<ui::TextField> field_;
};

TEST(ScreenAction, WordsAndTheirMistakes) {
  const struct {
    const char* word;
    bool valid;
    ScreenAction::Kind kind;
    const char* argument;
  } cases[] = {
      {"tap:消息", true, ScreenAction::Kind::Tap, "消息"},
      {"tap:a:b", true, ScreenAction::Kind::Tap, "a:b"},
      {"tap:160,300.5", true, ScreenAction::Kind::Tap, "160,300.5"},
      {"row:3", true, ScreenAction::Kind::Row, "3"},
      {"type:你好 呀", true, ScreenAction::Kind::Type, "你好 呀"},
      {"scroll", true, ScreenAction::Kind::Scroll, ""},
      {"scroll:up", true, ScreenAction::Kind::Scroll, "up"},
      {"wait:1.5", true, ScreenAction::Kind::Wait, "1.5"},
      {"png:a.png", true, ScreenAction::Kind::Png, "a.png"},
      {"back", true, ScreenAction::Kind::Back, ""},
      {"drag:Telephone:110,0", true, ScreenAction::Kind::Drag, "Telephone:110,0"},
      {"drag:160,300:-20.5,0", true, ScreenAction::Kind::Drag, "160,300:-20.5,0"},
      {"shake", true, ScreenAction::Kind::Shake, ""},
      {"drag:Telephone", false, {}, ""},
      {"drag:Telephone:110", false, {}, ""},
      {"drag::1,2", false, {}, ""},
      {"shake:2", false, {}, ""},
      {"tap", false, {}, ""},
      {"tap:", false, {}, ""},
      {"row:-1", false, {}, ""},
      {"tab:x", false, {}, ""},
      {"wait:soon", false, {}, ""},
      {"scroll:left", false, {}, ""},
      {"back:2", false, {}, ""},
      {"jump", false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    std::string error;
    const auto action = ScreenAction::parse(c.word, error);
    ASSERT_EQ(action.has_value(), c.valid) << error;
    if (!action) {
      EXPECT_NE(error.find(c.word), std::string::npos) << "the message names the word: " << error;
      continue;
    }
    EXPECT_EQ(action->kind, c.kind);
    EXPECT_EQ(action->argument, c.argument);
  }
}

TEST(ScreenScript, TapsRowsTypesAndGoesBackWaitingForWhatComesLater) {
  testkit::Harness h;
  auto list = make<PeopleScreen>();
  auto navigation = h.showInNavigation(list);
  std::string printed;
  const auto failure = runScript(h,
                                 parseAll({"row:25", "see:详情 25", "back", "tap:名字", "type:小雨", "return", "print"}),
                                 5, &printed);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  EXPECT_EQ(list->returned, "小雨");
  EXPECT_NE(printed.find("TextField"), std::string::npos);
  EXPECT_NE(printed.find("text=\"小雨\""), std::string::npos) << printed;
}

TEST(ScreenScript, TouchesWaitForTheScreenComingIn) {
  testkit::Harness h;
  auto navigation = h.showInNavigation(make<PeopleScreen>());
  EXPECT_EQ(runScript(h, parseAll({"row:2", "tap:关注"}), 5, nullptr), "");
  auto detail = std::dynamic_pointer_cast<RowScreen>(navigation->topViewController());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->tappedAppeared, std::vector<bool>{true});
}

TEST(ScreenScript, AFailureNamesTheActionAndWhatTheScreenShows) {
  testkit::Harness h;
  h.showInNavigation(make<PeopleScreen>());
  const auto failure = runScript(h, parseAll({"tap:注册"}), 2, nullptr);
  EXPECT_NE(failure.find("tap:注册: nothing on the screen shows \"注册\""), std::string::npos) << failure;
  EXPECT_NE(failure.find("the screen (ViewController) shows: 列表 | "), std::string::npos) << failure;
  EXPECT_NE(failure.find("第0行"), std::string::npos) << failure;

  double took = 0;
  const auto noRow = runScript(h, parseAll({"row:30"}), 20, nullptr, &took);
  EXPECT_NE(noRow.find("row:30: the table has 30 rows"), std::string::npos) << noRow;
  EXPECT_LT(took, 1) << "a table with rows but not that one fails once the app is quiet";
  const auto noFocus = runScript(h, parseAll({"type:x"}), 1, nullptr);
  EXPECT_NE(noFocus.find("no field has the focus"), std::string::npos) << noFocus;
}

// Labels added bottom up, a time beside a name set a little higher than it.
class NoteScreen : public ui::ViewController {
 public:
  void viewDidLoad() override {
    const struct {
      ui::Rect frame;
      const char* text;
    } labels[] = {
        {{20, 500, 280, 20}, "底部"},
        {{240, 196, 60, 16}, "12:30"},
        {{20, 198, 200, 24}, "小雨"},
        {{20, 64, 280, 20}, "标题"},
    };
    for (const auto& l : labels) {
      auto label = make<ui::Label>(l.frame);
      label->setText(l.text);
      view()->addSubview(label);
    }
  }
};

// A failure lists the screen's texts as a person reads them, top to bottom and along a line
// left to right, whatever order its views were added in.
TEST(ScreenScript, AFailureListsTheTextsInReadingOrder) {
  const auto failureOn = [](std::shared_ptr<ui::ViewController> screen) {
    testkit::Harness h;
    h.showInNavigation(std::move(screen));
    return runScript(h, parseAll({"tap:注册"}), 1, nullptr);
  };
  const auto notes = failureOn(make<NoteScreen>());
  EXPECT_NE(notes.find("shows: 标题 | 小雨 | 12:30 | 底部"), std::string::npos) << notes;
  const auto list = failureOn(make<PeopleScreen>());
  EXPECT_NE(list.find("shows: 列表 | 名字 | 第0行 | 第1行 | 第2行 | "), std::string::npos) << list;
}

// What showed only for a while (a banner that slid away) is named too when a see: fails.
TEST(ScreenScript, AFailedSeeNamesWhatShowedOnlyWhileItWaited) {
  testkit::Harness h;
  h.showInNavigation(make<PeopleScreen>());
  auto banner = make<ui::Label>(ui::Rect{0, 64, 320, 30});
  banner->setText("可直接进行举报");
  h.top()->view()->addSubview(banner);
  foundation::RunLoop::main().postAfter(1, [banner] { banner->removeFromSuperview(); });
  const auto failure = runScript(h, parseAll({"see:晚安"}), 3, nullptr);
  EXPECT_NE(failure.find("the screen (ViewController) shows: 列表 | "), std::string::npos) << failure;
  EXPECT_NE(failure.find("; while it waited, it also showed: 可直接进行举报"), std::string::npos) << failure;
  EXPECT_EQ(failure.find("列表", failure.find("while it waited")), std::string::npos) << "what still shows, once";

  // A clock that ticks while it waits: its first ten texts, and how many more.
  auto clock = make<ui::Label>(ui::Rect{0, 100, 320, 30});
  h.top()->view()->addSubview(clock);
  auto ticks = std::make_shared<int>(0);
  auto ticking = foundation::Timer::scheduled(0.1, true, [clock, ticks](foundation::Timer&) {
    clock->setText("00:" + std::to_string(10 + (*ticks)++));
  });
  const auto ticked = runScript(h, parseAll({"see:晚安"}), 3, nullptr);
  ticking->invalidate();
  EXPECT_NE(ticked.find("also showed: 00:10 | 00:11 | "), std::string::npos) << ticked;
  EXPECT_NE(ticked.find(" | 00:19 and "), std::string::npos) << ticked;
}

}  // namespace
