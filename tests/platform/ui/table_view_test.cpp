#include "platform/ui/table_view.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace {

using foundation::make;
using ui::IndexPath;

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::vector<int> counts{30};
  std::vector<IndexPath> asked;
  std::vector<IndexPath> selected;
  int heightQuestions = 0;
  int made = 0;

  int numberOfSections(ui::TableView&) override { return static_cast<int>(counts.size()); }
  int numberOfRows(ui::TableView&, int section) override { return counts[static_cast<size_t>(section)]; }
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, IndexPath path) override {
    asked.push_back(path);
    auto cell = table.dequeueReusableCell("row");
    if (!cell) {
      ++made;
      cell = make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "row");
    }
    cell->textLabel().setText("row " + std::to_string(path.section) + "." + std::to_string(path.row));
    return cell;
  }
  double heightForRow(ui::TableView&, IndexPath) override {
    ++heightQuestions;
    return 50;
  }
  void didSelectRow(ui::TableView&, IndexPath path) override { selected.push_back(path); }
};

class TableFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    rows = std::make_shared<Rows>();
    table = make<ui::TableView>(ui::Rect{0, 0, 320, 568});
    table->setDataSource(rows);
    table->setDelegate(rows);
    h.window().addSubview(table);
  }

  testkit::Harness h;
  std::shared_ptr<Rows> rows;
  std::shared_ptr<ui::TableView> table;
};

TEST_F(TableFixture, CellsAreAskedForInTheNextLayoutOnlyForVisibleRows) {
  table->reloadData();
  EXPECT_EQ(rows->heightQuestions, 30) << "every height at once";
  EXPECT_TRUE(rows->asked.empty()) << "no cell before the layout pass";
  EXPECT_EQ(table->contentSize(), (ui::Size{320, 1500}));
  h.runUntilIdle();
  EXPECT_EQ(rows->asked.size(), 12u) << "568 / 50: rows 0 to 11 touch the band";
  EXPECT_EQ(table->cellForRow({0, 11})->frame(), (ui::Rect{0, 550, 320, 50}));
  EXPECT_EQ(table->cellForRow({0, 12}), nullptr);
}

TEST_F(TableFixture, RowsLeavingTheBandAreReused) {
  h.runUntilIdle();
  const int madeAtFirst = rows->made;
  rows->asked.clear();
  table->setContentOffset({0, 500});
  h.runUntilIdle();
  EXPECT_EQ(rows->asked.front(), (IndexPath{0, 12}));
  EXPECT_EQ(rows->asked.back(), (IndexPath{0, 21}));
  EXPECT_EQ(rows->made, madeAtFirst) << "the rows that left supply the cells";
  EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 10}));
  EXPECT_EQ(table->indexPathForRowAt({10, 525}), (IndexPath{0, 10}));
}

TEST_F(TableFixture, UpdatesMoveVisibleCellsAndCheckTheCounts) {
  h.runUntilIdle();
  auto second = table->cellForRow({0, 1});
  rows->counts[0] = 31;
  table->insertRows({{0, 0}}, ui::TableViewRowAnimation::Fade);
  EXPECT_EQ(table->cellForRow({0, 2}), second) << "the cell moved down with its row";
  h.runUntilIdle();
  EXPECT_EQ(table->cellForRow({0, 0})->textLabel().text(), "row 0.0");

  rows->counts[0] = 29;
  table->beginUpdates();
  table->deleteRows({{0, 0}, {0, 1}}, ui::TableViewRowAnimation::Automatic);
  table->endUpdates();
  EXPECT_EQ(table->cellForRow({0, 0}), second);
  EXPECT_EQ(table->numberOfRows(0), 29);

  EXPECT_NONFATAL_FAILURE(table->deleteRows({{0, 0}}, ui::TableViewRowAnimation::Fade),
                          "invalid number of rows in section 0");
}

TEST_F(TableFixture, SelectingARowTheTableDoesNotHaveSelectsNothing) {
  h.runUntilIdle();
  table->selectRow({0, 30}, false, ui::TableViewScrollPosition::None);
  EXPECT_FALSE(table->indexPathForSelectedRow());
  table->selectRow({3, 0}, false, ui::TableViewScrollPosition::None);
  rows->counts[0] = 31;
  table->insertRows({{0, 0}}, ui::TableViewRowAnimation::Fade);  // Moves the selection, if any.
  EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableFixture, ATapSelectsTheRowAndTellsTheDelegate) {
  h.runUntilIdle();
  h.select(table, {0, 25});
  EXPECT_EQ(rows->selected, (std::vector<IndexPath>{{0, 25}}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 25}));
  EXPECT_TRUE(table->cellForRow({0, 25})->isSelected()) << "scrolled into view and selected";
  ASSERT_TRUE(h.tap(h.find(testkit::byText("row 0.24"))));
  EXPECT_EQ(rows->selected.back(), (IndexPath{0, 24}));
  EXPECT_FALSE(table->cellForRow({0, 25})->isSelected());
}

TEST_F(TableFixture, TheSelectedBackgroundSitsBehindTheSelectedRowOnly) {
  h.runUntilIdle();
  auto background = make<ui::View>();
  auto first = table->cellForRow({0, 0});
  auto second = table->cellForRow({0, 1});
  first->setSelectedBackgroundView(background);
  second->setSelectedBackgroundView(background);
  EXPECT_FALSE(background->superview());

  table->selectRow({0, 0}, false, ui::TableViewScrollPosition::None);
  EXPECT_EQ(background->superview(), first.get());
  EXPECT_EQ(first->subviews().front(), background) << "behind the content";
  EXPECT_EQ(background->frame(), first->bounds());

  table->selectRow({0, 1}, false, ui::TableViewScrollPosition::None);
  EXPECT_EQ(background->superview(), second.get()) << "one view serves the row selected now";
  table->deselectRow({0, 1}, false);
  EXPECT_FALSE(background->superview());
}

TEST_F(TableFixture, GroupedSectionsHaveTenPointHeadersAndFooters) {
  auto grouped = make<ui::TableView>(ui::Rect{0, 0, 320, 568}, ui::TableViewStyle::Grouped);
  rows->counts = {2, 3};
  grouped->setDataSource(rows);
  grouped->setDelegate(rows);
  grouped->reloadData();
  EXPECT_EQ(grouped->rectForRow({1, 0}), (ui::Rect{0, 10 + 100 + 10 + 10, 320, 50}));
  EXPECT_EQ(grouped->contentSize().height, 10 + 100 + 10 + 10 + 150 + 10);
  EXPECT_EQ(table->sectionHeaderHeight(), 0) << "plain tables have none";
}

TEST_F(TableFixture, PullToRefreshRunsOncePerPullUntilEnded) {
  int headers = 0;
  int footers = 0;
  table->refresh().addHeader([&] { ++headers; });
  table->refresh().addFooter([&] { ++footers; });
  h.runUntilIdle();
  h.pullDown(table);
  h.pullDown(table);
  EXPECT_EQ(headers, 1) << "still refreshing";
  EXPECT_EQ(table->contentOffset().y, 0) << "settled back to the top";
  table->refresh().headerEndRefreshing();
  h.pullDown(table);
  EXPECT_EQ(headers, 2);
  h.pullUp(table);
  EXPECT_EQ(footers, 1);
  EXPECT_EQ(table->contentOffset().y, 1500 - 568);
  table->refresh().removeFooter();
  table->refresh().footerEndRefreshing();
  h.pullUp(table);
  EXPECT_EQ(footers, 1);
}

}  // namespace

namespace {

// Rows that say which may be edited and with what, and record the edits committed.
class EditableRows : public Rows {
 public:
  int editableFrom = 0;
  ui::TableViewCellEditingStyle style = ui::TableViewCellEditingStyle::Delete;
  std::vector<IndexPath> committed;

  bool canEditRow(ui::TableView&, IndexPath path) override { return path.row >= editableFrom; }
  ui::TableViewCellEditingStyle editingStyleForRow(ui::TableView&, IndexPath) override { return style; }
  void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle, IndexPath path) override {
    committed.push_back(path);
  }
};

TEST(TableSwipeDelete, OnlyEditableRowsWithTheDeleteStyleCommitTheirDelete) {
  testkit::Harness h;
  auto rows = std::make_shared<EditableRows>();
  rows->counts = {3};
  rows->editableFrom = 1;
  auto table = make<ui::TableView>(ui::Rect{0, 0, 320, 568});
  table->setDataSource(rows);
  table->setDelegate(rows);
  h.window().addSubview(table);
  table->reloadData();

  EXPECT_FALSE(h.swipeDelete(table, {0, 0})) << "not editable";
  EXPECT_TRUE(h.swipeDelete(table, {0, 2}));
  EXPECT_FALSE(table->simulateSwipeDelete({0, 3})) << "no such row";
  rows->style = ui::TableViewCellEditingStyle::None;
  EXPECT_FALSE(h.swipeDelete(table, {0, 1}));
  EXPECT_EQ(rows->committed, (std::vector<IndexPath>{{0, 2}}));
  EXPECT_EQ(table->numberOfRows(0), 3) << "the data source removes the row itself";
}

}  // namespace
