/*
 * Drives the rankings screen inside the launched app and checks which list is shown and which
 * requests were sent for it. There are six content pages, two for each of three kinds: the page is
 * kind * 2, plus 1 for all time, so charm has 0 and 1, wealth 2 and 3, houses 4 and 5. The
 * segments, the header pager, the title bars and the content pager follow one choice, and the
 * tests move one and read the others. Rankings are filled before the page asks for them, and
 * requests and the switch animation are run out before offsets are read.
 */
#include "app/discovery/rankings/RankingVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/account/person/PersonDetailVC.h"
#include "app/discovery/rankings/RankCell.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/discovery/discovery_fixture.h"

namespace {

// The index of the bar's chosen title; -1 when none is.
int chosenIndex(const SelectView& bar) {
  // The loop ends at the first index for which the bar has no button, so the number of titles need
  // not be known here.
  for (int index = 0; auto button = bar.button(index); ++index) {
    if (button->isSelected()) return index;
  }
  return -1;
}

using foundation::Value;

// A null charm leaves the key out of the entry instead of sending a null, which lets a test serve
// a user without a value.
Value rankedUser(int id, int sort, const Value& charm) {
  Value user{{"user_id", id}, {"nick_name", "用户" + std::to_string(id)}, {"head_image", ""}, {"sort", sort}};
  if (!charm.is_null()) user["charm"] = charm;
  return user;
}

// User i gets id 100 + i, rank i and charm 1000 - i, so the list is already in rank order: the
// third entry is user 103 with rank 3 and charm 997.
std::vector<Value> rankedUsers(int count) {
  std::vector<Value> users;
  for (int i = 1; i <= count; ++i) users.push_back(rankedUser(100 + i, i, 1000 - i));
  return users;
}

// The rankings tab of the launched app, chosen on the tab bar.
class RankingTab : public DiscoveryApp {
 protected:
  // Needs launch() first, as tabStack() reads the tab bar stored there. It also sets the screen
  // that the helpers below use, and settles the requests sent on opening.
  std::shared_ptr<RankingVC> openTab() {
    h.selectTab(2);
    settle();
    screen = std::dynamic_pointer_cast<RankingVC>(tabStack(2)->viewControllers().front());
    return screen;
  }

  // Charm and wealth share their paths and differ only in the sex sent, "2" for charm and "1" for
  // wealth, so counting by path alone would mix the two lists.
  std::size_t requests(const char* path, const std::string& sex = "") const {
    std::size_t count = 0;
    for (const auto& request : received(path)) count += request.param("sex") == sex;
    return count;
  }

  // A table row holds two cards, so entry n, counted from 0, is in row n / 2: entry 2 is the left
  // card of row 1.
  std::shared_ptr<RankCell> row(int page, int index) {
    return std::dynamic_pointer_cast<RankCell>(h.cell(screen->page(page)->tableView(), {0, index}));
  }

  // A finger swipes the content pager from where it is by 0.8 of a page; it settles on the next.
  void swipeContent(int pages) { swipe(screen->scroView(), pages); }
  // For one page the drag is 256 of 320 points, so the pager has to finish the way itself. For two
  // pages it is 512 points, or 1.6 pages, which ends on the second page along. The clock is
  // advanced after settling so that the switch animation is over when offsets are read.
  void swipe(const std::shared_ptr<ui::ScrollView>& pager, int pages) {
    pager->simulateDrag({-0.8 * 320 * pages, 0});
    settle();
    h.advance(RankingVC::kSwitchDuration);
  }

  // Measured in page widths, so a pager stopped between two pages gives a fraction and fails the
  // comparison with a whole number.
  double contentPage() const { return screen->scroView()->contentOffset().x / 320; }
  double headerPage() const { return screen->scroViewUp()->contentOffset().x / 320; }

  std::shared_ptr<RankingVC> screen;
};

TEST_F(RankingTab, OnlyTheDayCharmPageLoadsAtFirst) {
  finding->setRanking(kTodayCharmRankPath, "2", rankedUsers(4));
  launch();
  ASSERT_TRUE(openTab());
  EXPECT_EQ(requests(kTodayCharmRankPath, "2"), 1u);
  for (const char* path : {kAllCharmRankPath, kTodayHouseRankPath, kAllHouseRankPath}) {
    EXPECT_TRUE(received(path).empty()) << path;
  }
  EXPECT_EQ(screen->page(0)->muArrayData().size(), 4u);
  EXPECT_EQ(screen->segMentCtrl()->selectedSegmentIndex(), 0);
  EXPECT_EQ(screen->segMentCtrl()->titleForSegment(1), " 富豪榜 ");
  EXPECT_EQ(chosenIndex(*screen->bar(0)), 0);
  EXPECT_EQ(screen->scroView()->contentSize().width, 6 * 320);
  // The pager runs from 114 to 518, which leaves 50 points free at the bottom of the 568-point
  // screen.
  EXPECT_EQ(screen->scroView()->frame(), (ui::Rect{0, 114, 320, 568 - 164}));
}

TEST_F(RankingTab, AnOddCountHidesTheLastRightCard) {
  finding->setRanking(kTodayCharmRankPath, "2", rankedUsers(3));
  launch();
  openTab();
  // Three entries need two rows, and the second row has nothing for its right card.
  EXPECT_EQ(screen->page(0)->tableView()->numberOfRows(0), 2);
  auto first = row(0, 0);
  auto last = row(0, 1);
  ASSERT_TRUE(first && last);
  EXPECT_FALSE(first->viewRight()->isHidden());
  EXPECT_FALSE(last->viewLeft()->isHidden());
  EXPECT_TRUE(last->viewRight()->isHidden());
  EXPECT_EQ(last->viewLeft()->labelUp()->text(), "用户103");
  EXPECT_EQ(last->viewLeft()->labelRank()->text(), "3");
  // A card is (320 - 40) / 2 = 140 points wide and the row is 55 more than that, 195 high, while
  // the card itself is 190. The right card starts after the 15-point margin, the left card and a
  // 10-point gap, at 165.
  EXPECT_EQ(screen->page(0)->tableView()->rectForRow({0, 0}).height(), (320 - 40) / 2.0 + 55);
  EXPECT_EQ(first->viewRight()->frame(), (ui::Rect{15 + 140 + 10, 0, 140, 190}));
}

TEST_F(RankingTab, CharmAndWealthLabelTheirValueAndAMissingOneReadsNull) {
  finding->setRanking(kTodayCharmRankPath, "2", {rankedUser(1, 1, 1200), rankedUser(2, 2, Value())});
  // The wealth list comes from the same path and carries its value under the same charm key; only
  // the label differs. The value is sent as text here and as a number above, and both must show.
  finding->setRanking(kTodayCharmRankPath, "1", {rankedUser(3, 1, "88")});
  launch();
  openTab();
  EXPECT_EQ(row(0, 0)->viewLeft()->labelDown()->text(), "魅力值:1200");
  EXPECT_EQ(row(0, 0)->viewRight()->labelDown()->text(), "魅力值:(null)");
  screen->segMentCtrl()->simulateSelect(1);
  settle();
  h.advance(RankingVC::kSwitchDuration);
  EXPECT_EQ(requests(kTodayCharmRankPath, "1"), 1u);
  EXPECT_EQ(row(2, 0)->viewLeft()->labelDown()->text(), "富豪值:88");
}

TEST_F(RankingTab, ASegmentTappedByItsTitleShowsItsList) {
  finding->setRanking(kTodayCharmRankPath, "2", rankedUsers(2));
  finding->setRanking(kTodayCharmRankPath, "1", {rankedUser(3, 1, "88")});
  launch();
  openTab();
  // Taps the drawn title instead of calling simulateSelect, so the way from a touch to the segment
  // is covered too.
  ASSERT_TRUE(h.tapText("富豪榜"));
  settle();
  h.advance(RankingVC::kSwitchDuration);
  EXPECT_EQ(screen->segMentCtrl()->selectedSegmentIndex(), 1);
  EXPECT_EQ(contentPage(), 2);
  EXPECT_EQ(requests(kTodayCharmRankPath, "1"), 1u);
  EXPECT_EQ(row(2, 0)->viewLeft()->labelDown()->text(), "富豪值:88");
}

TEST_F(RankingTab, ChangingTheKindMovesBothPagersAndChoosesTheDayList) {
  finding->setRanking(kTodayCharmRankPath, "2", rankedUsers(2));
  launch();
  openTab();
  // All time is chosen first to show that a change of kind does not carry it over: houses open on
  // their day page, 2 * 2 = 4, and not on page 5.
  h.tap(screen->bar(0)->button(1));
  settle();
  h.advance(RankingVC::kSwitchDuration);
  EXPECT_EQ(contentPage(), 1);
  EXPECT_EQ(requests(kAllCharmRankPath, "2"), 1u);

  screen->segMentCtrl()->simulateSelect(2);
  settle();
  h.advance(RankingVC::kSwitchDuration);
  EXPECT_EQ(contentPage(), 4);
  EXPECT_EQ(headerPage(), 2);
  EXPECT_EQ(chosenIndex(*screen->bar(2)), 0);
  EXPECT_EQ(received(kTodayHouseRankPath).size(), 1u);
  EXPECT_FALSE(received(kTodayHouseRankPath)[0].has("sex")) << "house pages send no sex";

  // Back to charm: its day page holds entries and is not asked for again.
  screen->showIndexPath(0);
  settle();
  EXPECT_EQ(contentPage(), 0);
  EXPECT_EQ(requests(kTodayCharmRankPath, "2"), 1u);
}

TEST_F(RankingTab, TheAllTimeButtonOfTheMansionsBarLoadsPageFive) {
  launch();
  openTab();
  // showIndexPath takes the kind, not the page: 2 means houses and shows page 4. The second button
  // of that bar then moves on to page 5.
  screen->showIndexPath(2);
  settle();
  h.tap(screen->bar(2)->button(1));
  settle();
  h.advance(RankingVC::kSwitchDuration);
  EXPECT_EQ(contentPage(), 5);
  EXPECT_EQ(received(kAllHouseRankPath).size(), 1u);
  EXPECT_EQ(chosenIndex(*screen->bar(2)), 1);
}

TEST_F(RankingTab, ASwipeFromPageOneToTwoSelectsWealthAndItsDayList) {
  finding->setRanking(kAllCharmRankPath, "2", rankedUsers(1));
  launch();
  openTab();
  h.tap(screen->bar(0)->button(1));
  settle();
  h.advance(RankingVC::kSwitchDuration);
  ASSERT_EQ(contentPage(), 1);
  // Going from page 1 to 2 crosses from charm to wealth, so the segment and the header pager have
  // to move along with the content. The later swipe from 2 to 3 stays within wealth and changes
  // the chosen title of the same bar.
  swipeContent(1);
  EXPECT_EQ(contentPage(), 2);
  EXPECT_EQ(screen->segMentCtrl()->selectedSegmentIndex(), 1);
  EXPECT_EQ(headerPage(), 1);
  EXPECT_EQ(chosenIndex(*screen->bar(1)), 0);
  EXPECT_EQ(requests(kTodayCharmRankPath, "1"), 1u);

  // On to the wealth all-time list: the bar follows.
  swipeContent(1);
  EXPECT_EQ(chosenIndex(*screen->bar(1)), 1);
  EXPECT_EQ(requests(kAllCharmRankPath, "1"), 1u);
}

TEST_F(RankingTab, ASwipeOfTheHeaderPagerShowsThatKindsDayList) {
  launch();
  openTab();
  // The header has one page for each kind, so its page 2 is houses and the content must go to page
  // 4.
  swipe(screen->scroViewUp(), 2);
  EXPECT_EQ(headerPage(), 2);
  EXPECT_EQ(screen->segMentCtrl()->selectedSegmentIndex(), 2);
  EXPECT_EQ(contentPage(), 4);
  EXPECT_EQ(received(kTodayHouseRankPath).size(), 1u);
}

TEST_F(RankingTab, AnEmptyPageIsAskedForAgainWhenShownAndPullingDownAlwaysAsks) {
  launch();
  openTab();
  EXPECT_EQ(requests(kTodayCharmRankPath, "2"), 1u);
  // Nothing was filled in, so the charm page is still empty when it is shown again and sends a
  // second request. The pull down makes the third, and once the page holds entries the same trip
  // away and back leaves the count at 3.
  screen->showIndexPath(1);
  settle();
  screen->showIndexPath(0);
  settle();
  EXPECT_EQ(requests(kTodayCharmRankPath, "2"), 2u) << "empty, so asked again";

  finding->setRanking(kTodayCharmRankPath, "2", rankedUsers(2));
  h.pullDown(screen->page(0)->tableView());
  settle();
  EXPECT_EQ(requests(kTodayCharmRankPath, "2"), 3u);
  EXPECT_EQ(screen->page(0)->muArrayData().size(), 2u);
  screen->showIndexPath(1);
  settle();
  screen->showIndexPath(0);
  settle();
  EXPECT_EQ(requests(kTodayCharmRankPath, "2"), 3u) << "with entries, not again";

  // A failed answer empties the page.
  finding->scriptNext(kTodayCharmRankPath, demo::ServerReply::raw("", 500));
  h.pullDown(screen->page(0)->tableView());
  settle();
  EXPECT_TRUE(screen->page(0)->muArrayData().empty());
}

TEST_F(RankingTab, HouseCardsShowLevelValueNameAndAClampedPicture) {
  // Levels beyond the pictures are moved to the nearest one: level 0 shows picture 1 and level 12
  // picture 11, while the label keeps the level as sent. The second house has no value and the
  // third no kind, which leaves it with the background alone.
  finding->setRanking(
      kTodayHouseRankPath, "",
      {Value{{"house_kind", 1}, {"level", 0}, {"sort", 1}, {"house_name", "小窝"}, {"contribute_value", 50}},
       Value{{"house_kind", 3}, {"level", 12}, {"sort", 2}, {"house_name", "城堡"}}, Value{{"level", 4}, {"sort", 3}}});
  launch();
  openTab();
  screen->showIndexPath(2);
  settle();
  h.advance(RankingVC::kSwitchDuration);
  auto low = row(4, 0)->viewLeft();
  auto high = row(4, 0)->viewRight();
  auto unknown = row(4, 1)->viewLeft();
  EXPECT_EQ(low->labelUp()->text(), "等级:0");
  EXPECT_EQ(low->labelDown()->text(), "价值:50");
  EXPECT_FALSE(low->labelTitle()->isHidden());
  EXPECT_EQ(low->labelTitle()->text(), "小窝");
  ASSERT_TRUE(low->btnBottom()->image());
  EXPECT_EQ(low->btnBottom()->image()->name(), "modern_1");
  // A house card takes no taps, unlike a person's card, whose button opens their page.
  EXPECT_FALSE(low->btnBottom()->isUserInteractionEnabled());
  EXPECT_EQ(high->labelUp()->text(), "等级:12");
  EXPECT_EQ(high->labelDown()->text(), "价值:(null)");
  ASSERT_TRUE(high->btnBottom()->image());
  EXPECT_EQ(high->btnBottom()->image()->name(), "european_11");
  EXPECT_EQ(unknown->btnBottom()->image(), nullptr) << "a kind with no picture";
  ASSERT_TRUE(unknown->btnBottom()->backgroundImage());
  EXPECT_EQ(unknown->btnBottom()->backgroundImage()->name(), "house_background");
  // 200 x 200 drawn at 1/2.3 on a screen 320 wide, in the 133.2-wide button: centred above the
  // 50-point strip.
  const double across = (133.2 - 200 / 2.3) / 2;
  // The picture is about 86.96 points wide, which leaves about 23.12 on each side. The top takes
  // the same gap, and the bottom gets 73.12 because the strip is added to it.
  const double top = across;
  const ui::EdgeInsets insets = low->btnBottom()->imageEdgeInsets();
  EXPECT_NEAR(insets.left, across, 1e-9);
  EXPECT_NEAR(insets.top, top, 1e-9);
  EXPECT_NEAR(insets.bottom, top + 50, 1e-9);
}

TEST_F(RankingTab, APersonsCardOpensTheirPage) {
  finding->setRanking(kTodayCharmRankPath, "2", rankedUsers(3));
  launch();
  openTab();
  // Row 1, left card, is the third entry, so a handler that took the row number for the entry
  // number would open user 102 and fail here.
  h.tap(row(0, 1)->viewLeft()->btnBottom());
  h.advance(ui::NavigationController::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<PersonDetailVC>(tabStack(2)->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->userID(), "103");
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

}  // namespace
