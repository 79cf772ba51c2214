#include "platform/testing/screen_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/run_loop.h"
#include "platform/testing/harness.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"

namespace {

using foundation::make;
using testkit::ScreenAction;
using testkit::ScreenScript;

// A row's detail: its title comes a second after the screen, as if from a server.
class RowScreen : public ui::ViewController {
 public:
  explicit RowScreen(int row) : row_(row) {}
  void viewDidLoad() override {
    auto title = make<ui::Label>(ui::Rect{20, 100, 280, 20});
    view()->addSubview(title);
    foundation::RunLoop::main().postAfter(1, [title, row = row_] { title->setText("详情 " + std::to_string(row)); });
  }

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

std::vector<ScreenAction> parseAll(const std::vector<std::string>& words) {
  std::vector<ScreenAction> actions;
  for (const auto& word : words) {
    std::string error;
    auto action = ScreenAction::parse(word, error);
    EXPECT_TRUE(action) << error;
    if (action) actions.push_back(*action);
  }
  return actions;
}

// Runs the script on the harness's clock: its failure, or "unfinished".
std::string runScript(testkit::Harness& h, std::vector<ScreenAction> actions, double patience, std::string* printed) {
  std::string outcome = "unfinished";
  ScreenScript::Options options;
  options.patience = patience;
  options.print = [printed](const std::string& screen) {
    if (printed) *printed += screen;
  };
  ScreenScript::start(std::move(actions), options, [&outcome](const std::string& failure) { outcome = failure; });
  for (int step = 0; step < 2000 && outcome == "unfinished"; ++step) h.advance(ScreenScript::kRetrySeconds);
  return outcome;
}

TEST(ScreenAction, WordsAndTheirMistakes) {
  const struct {
    const char* word;
    bool valid;
    ScreenAction::Kind kind;
    const char* argument;
  } cases[] = {
      {"tap:消息", true, ScreenAction::Kind::Tap, "消息"},
      {"tap:a:b", true, ScreenAction::Kind::Tap, "a:b"},
      {"row:3", true, ScreenAction::Kind::Row, "3"},
      {"type:你好 呀", true, ScreenAction::Kind::Type, "你好 呀"},
      {"scroll", true, ScreenAction::Kind::Scroll, ""},
      {"scroll:up", true, ScreenAction::Kind::Scroll, "up"},
      {"wait:1.5", true, ScreenAction::Kind::Wait, "1.5"},
      {"png:a.png", true, ScreenAction::Kind::Png, "a.png"},
      {"back", true, ScreenAction::Kind::Back, ""},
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

TEST(ScreenScript, AFailureNamesTheActionAndWhatTheScreenShows) {
  testkit::Harness h;
  h.showInNavigation(make<PeopleScreen>());
  const auto failure = runScript(h, parseAll({"tap:注册"}), 2, nullptr);
  EXPECT_NE(failure.find("tap:注册: nothing on the screen shows \"注册\""), std::string::npos) << failure;
  EXPECT_NE(failure.find("the screen (ViewController) shows: 列表 | "), std::string::npos) << failure;
  EXPECT_NE(failure.find("第0行"), std::string::npos) << failure;

  const auto noRow = runScript(h, parseAll({"row:30"}), 1, nullptr);
  EXPECT_NE(noRow.find("row:30: the table has 30 rows"), std::string::npos) << noRow;
  const auto noFocus = runScript(h, parseAll({"type:x"}), 1, nullptr);
  EXPECT_NE(noFocus.find("no field has the focus"), std::string::npos) << noFocus;
}

}  // namespace
