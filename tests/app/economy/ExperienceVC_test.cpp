/*
 * Checks the points record screen against the loopback server and, in the last test, the models by
 * themselves. The screen shows the balance above a list with one section for each record, and an
 * empty list puts a default view in the table's footer. Pulling up asks for the next page and adds
 * it, while pulling down starts over from page 1. A scripted failure has to be queued before the
 * pull whose request it should answer.
 */
#include "app/economy/ExperienceVC.h"

#include <gtest/gtest.h>

#include "app/economy/DetailCell.h"
#include "app/economy/MactutorialViewController.h"
#include "app/economy/RecordItems.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

using demo::EconomyHandlers;
using demo::ServerReply;
using foundation::Value;

Value pointsRecord(int n, double points) {
  return Value{{"title", "签到" + std::to_string(n)}, {"time", "2016-03-01 09:00:00"}, {"coin_count", points}};
}

class PointsRecords : public EconomyScreens {
 protected:
  std::shared_ptr<ExperienceVC> openList(double points = 0) {
    logIn(points);
    screen = open(foundation::make<ExperienceVC>());
    return screen;
  }
  // Each record is a section with a single row, so the section number is the record's index.
  std::shared_ptr<DetailCell> row(int section) {
    return std::dynamic_pointer_cast<DetailCell>(h.cell(screen->tableView(), {section, 0}));
  }
  // Compares which view is the footer, as the default view merely existing does not mean that it
  // is shown.
  bool emptyShown() { return screen->tableView()->tableFooterView() == screen->defaltView(); }

  std::shared_ptr<ExperienceVC> screen;
};

TEST_F(PointsRecords, NoRecordsShowTheEmptyStateUnderTheBalance) {
  openList(1234.9);
  EXPECT_TRUE(h.exists(testkit::byText("总积分")));
  EXPECT_TRUE(emptyShown());
  EXPECT_EQ(screen->defaltView()->labelMessage()->text(), ExperienceVC::kEmptyText);
  // The balance is cut, not rounded: 1234.9 shows as 1234.
  EXPECT_EQ(screen->labelExperience()->text(), "1234");
  EXPECT_EQ(screen->labelExperience()->font(), ui::Font::named("Helvetica-Bold", 46));
  const auto sent = received(EconomyHandlers::kPointsRecordPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("page"), "1");
}

TEST_F(PointsRecords, RowsShowSignedPointsInRed) {
  economy->setPointsRecords({pointsRecord(1, 20), pointsRecord(2, -600.5), pointsRecord(3, 0)});
  openList();
  ASSERT_EQ(screen->tableView()->numberOfSections(), 3);
  EXPECT_FALSE(emptyShown());
  // The fraction is dropped towards zero, so -600.5 gives -600 and not -601. A gain gets a plus
  // sign, and zero has no sign.
  const std::vector<std::string> amounts{"+20", "-600", "0"};
  for (int i = 0; i < 3; ++i) {
    auto cell = row(i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelTitle()->text(), "签到" + std::to_string(i + 1));
    EXPECT_EQ(cell->labelMoney()->text(), amounts[static_cast<size_t>(i)]);
    EXPECT_EQ(cell->labelMoney()->textColor(), ui::Color::red());
  }
}

TEST_F(PointsRecords, PagesAddUpAndAPullDownStartsOver) {
  std::vector<Value> records;
  // Three records more than a page holds make one full page and one short one, so the second pull
  // up below asks for a page past the end.
  for (int i = 1; i <= EconomyHandlers::kPageSize + 3; ++i) records.push_back(pointsRecord(i, i));
  economy->setPointsRecords(records);
  openList();
  h.pullUp(screen->tableView());
  settle();
  EXPECT_EQ(screen->muArrayData().size(), records.size());
  EXPECT_EQ(received(EconomyHandlers::kPointsRecordPath).back().param("page"), "2");

  h.pullUp(screen->tableView());
  settle();
  EXPECT_EQ(screen->muArrayData().size(), records.size()) << "an empty page keeps the list";
  // The footer has to stop refreshing even though the reply added nothing.
  EXPECT_FALSE(screen->tableView()->refresh().isFooterRefreshing());

  h.pullDown(screen->tableView());
  settle();
  // Page 1 replaces the list, so the three records of page 2 are gone and the first page is not
  // there twice.
  EXPECT_EQ(screen->currentPage(), 1);
  EXPECT_EQ(screen->muArrayData().size(), static_cast<size_t>(EconomyHandlers::kPageSize));
}

TEST_F(PointsRecords, ALostFirstPageClearsTheListALostLaterPageAddsNothing) {
  std::vector<Value> records;
  for (int i = 1; i <= EconomyHandlers::kPageSize; ++i) records.push_back(pointsRecord(i, i));
  economy->setPointsRecords(records);
  openList(50);
  // The failure hits the request for page 2, so the records of page 1 must stay as they are.
  economy->scriptNext(EconomyHandlers::kPointsRecordPath, ServerReply::raw("down", 500));
  h.pullUp(screen->tableView());
  settle();
  EXPECT_EQ(screen->muArrayData().size(), records.size());

  // Now the failure hits page 1. The list is emptied and the empty state appears, but the balance
  // stays at 50 because it does not come from this reply.
  economy->scriptNext(EconomyHandlers::kPointsRecordPath, ServerReply::raw("down", 500));
  h.pullDown(screen->tableView());
  settle();
  EXPECT_TRUE(screen->muArrayData().empty());
  EXPECT_TRUE(emptyShown());
  EXPECT_EQ(screen->labelExperience()->text(), "50");
}

TEST_F(PointsRecords, TheGuideOpensTheExperienceExplanation) {
  openList();
  screen->btnRightClicked();
  h.advance(ui::NavigationController::kTransitionDuration);
  auto guide = std::dynamic_pointer_cast<MactutorialViewController>(stack->topViewController());
  ASSERT_TRUE(guide);
  EXPECT_EQ(guide->titleStr(), "经验值说明");
  EXPECT_TRUE(guide->hidesBottomBarWhenPushed());
}

TEST(PointsModels, ListsAndGetterDefaults) {
  // A lone dictionary under items counts as a list of one. In the check after it, the number 1
  // among the items is skipped and only the record is kept.
  const auto points = IntergalMD::modelObjectWithDictionary(
      Value{{"result", 1}, {"items", Value{{"title", "签到"}, {"coin_count", 5}}}});
  ASSERT_EQ(points->items().size(), 1u);
  EXPECT_EQ(points->items().front()->coinCount(), 5);
  EXPECT_EQ(IntergalMD::modelObjectWithDictionary(Value{{"items", Value::array({1, pointsRecord(1, 2)})}})
                ->items()
                .size(),
            1u);

  struct Case {
    Value reply;
    double experience;
    std::string accelerate;
  };
  // The experience value has a floor of 1: 0, 0.5 and a missing key all read as 1, while 37 is
  // kept. An accelerate that is missing or holds the text "null" reads as empty.
  const std::vector<Case> cases{
      {Value{{"experie_value", 0}}, 1, ""},
      {Value{{"experie_value", 0.5}, {"accelerate", "null"}}, 1, ""},
      {Value{{"experie_value", 37}, {"accelerate", "双倍"}}, 37, "双倍"},
      {Value::object(), 1, ""},
  };
  for (const auto& c : cases) {
    const auto model = ExperienceMD::modelObjectWithDictionary(c.reply);
    EXPECT_EQ(model->experieValue(), c.experience) << c.reply;
    EXPECT_EQ(model->accelerate(), c.accelerate) << c.reply;
  }
  // The value 3 belongs to the item alone. The reply itself has none, so its dictionary form
  // carries the floor value 1.
  const auto experience = ExperienceMD::modelObjectWithDictionary(
      Value{{"items", Value::array({Value{{"time", "t"}, {"experie_value", 3}}})}});
  ASSERT_EQ(experience->items().size(), 1u);
  EXPECT_EQ(experience->items().front()->title(), "");
  EXPECT_EQ(experience->dictionaryRepresentation()["experie_value"], Value(1.0));
}

}  // namespace
