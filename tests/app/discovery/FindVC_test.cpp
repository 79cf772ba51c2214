/*
 * Drives the find tab of a launched app against a scripted server and checks its rows, their dots
 * and the tab icon. A test launches, may mark today's visits with markToday(), and then calls
 * openTab(), which stores the controller that row() and dots() read. The bottle dot comes from the
 * count the server answers with, the shake and house dots from user defaults. A pull-down followed
 * by settle() brings changed values to the rows, so checks come after it.
 */
#include "app/discovery/FindVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/discovery/FindCell.h"
#include "app/discovery/ShakeVC.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/navigation_controller.h"
#include "tests/app/discovery/discovery_fixture.h"

namespace {

using Icons = std::pair<std::string, std::string>;
// Compared as a whole with findIcons(), so the order inside the pair matters. The tests expect
// kRedPoint as soon as one dot shows and kPlain when none does.
const Icons kRedPoint{"found_ok_1", "found_no_1"};
const Icons kPlain{"found_ok", "found_no"};

// The find tab of the launched app, chosen on the tab bar.
class FindTab : public DiscoveryApp {
 protected:
  // Call this before row() or dots(), which use screen without a null check. The result is null
  // when the root of the tab's stack is not a FindVC.
  std::shared_ptr<FindVC> openTab() {
    h.selectTab(3);
    settle();
    screen = std::dynamic_pointer_cast<FindVC>(tabStack(3)->viewControllers().front());
    return screen;
  }

  // The table has one row per section, so the row index stays 0.
  std::shared_ptr<FindCell> row(int section) {
    return std::dynamic_pointer_cast<FindCell>(h.cell(screen->tableView(), {section, 0}));
  }

  // Whether the dots of drift bottles, shake and house show.
  std::vector<bool> dots() {
    // A row without a cell counts as a hidden dot, so false alone does not prove that the row
    // exists.
    std::vector<bool> shown;
    for (int section = 0; section < 3; ++section) {
      auto cell = row(section);
      shown.push_back(cell && !cell->labelTag()->isHidden());
    }
    return shown;
  }

  // True means visited today and hides the dot. The keys are asked for at the time of the call and
  // change with the day and the user, so call this after the login it is meant for.
  static void markToday(bool shake, bool house) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.set(AppGeneral::getShakeTag(), shake);
    defaults.set(AppGeneral::getHouseTag(), house);
  }

  std::shared_ptr<FindVC> screen;
};

TEST_F(FindTab, ThreeRowsInOrderWithTheirIconsAndADotOnEachIconsCorner) {
  launch();
  ASSERT_TRUE(openTab());
  const char* titles[] = {"漂流瓶", "摇一摇", "爱情公寓"};
  const char* icons[] = {"drift_bottle", "shake_icon", "homelove"};
  for (int section = 0; section < 3; ++section) {
    auto cell = row(section);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelTitle()->text(), titles[section]);
    ASSERT_TRUE(cell->imgType()->image());
    EXPECT_EQ(cell->imgType()->image()->name(), icons[section]);
    EXPECT_EQ(cell->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    const ui::Rect icon = cell->imgType()->frame();
    // The 9 by 9 dot is centred on the icon's top right corner: 4.5 is half its side. With a
    // corner at (50, 10) it would span 45.5 to 54.5 across and 5.5 to 14.5 down.
    EXPECT_EQ(cell->labelTag()->frame(), (ui::Rect{icon.maxX() - 4.5, icon.minY() - 4.5, 9, 9}));
    EXPECT_EQ(screen->tableView()->rectForRow({section, 0}).height(), 60);
  }
  EXPECT_EQ(screen->labelTitle()->text(), "发现");
}

TEST_F(FindTab, ADayWithoutVisitsShowsTheShakeAndHouseDotsAndTheRedPointWithoutBottles) {
  launch();
  openTab();
  EXPECT_EQ(screen->newCount(), 0);
  EXPECT_EQ(dots(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(findIcons(), kRedPoint);
}

TEST_F(FindTab, TheBottleDotFollowsTheServersCount) {
  struct Case {
    const char* name;
    foundation::Value count;
    bool dot;
  };
  launch();
  // With both visits marked, the bottle dot alone decides the tab icon.
  markToday(true, true);
  openTab();
  // A count of 3 gives a dot and the red point; 0, -2 and a missing value give neither. The text
  // "2" counts like a number.
  for (const Case& c : {Case{"three", 3, true}, Case{"zero", 0, false}, Case{"negative", -2, false},
                        Case{"missing", foundation::Value(), false}, Case{"text", "2", true}}) {
    SCOPED_TRACE(c.name);
    finding->setNewBottleCount(c.count);
    h.pullDown(screen->tableView());
    settle();
    EXPECT_EQ(dots(), (std::vector<bool>{c.dot, false, false}));
    EXPECT_EQ(findIcons(), c.dot ? kRedPoint : kPlain);
  }
}

TEST_F(FindTab, OpeningAndAppearingEachAskForTheCount) {
  launch();
  // Requests that launch() itself caused are left out by counting from here.
  const auto before = received(kNewBottleInfoPath).size();
  // This local hides the fixture's screen, which stays null here, so row() and dots() cannot be
  // used in this test.
  auto screen = foundation::make<FindVC>();
  h.showInNavigation(screen);
  settle();
  EXPECT_EQ(received(kNewBottleInfoPath).size() - before, 2u);
  h.notifications().clear();
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshDriftBottleCount);
  settle();
  EXPECT_EQ(received(kNewBottleInfoPath).size() - before, 3u);
}

TEST_F(FindTab, AFailedRequestMeansNoNewBottles) {
  launch();
  markToday(true, true);
  finding->setNewBottleCount(4);
  openTab();
  EXPECT_EQ(screen->newCount(), 4);
  // Scripted after openTab(), or the request made on opening would use up the failure. The server
  // still holds 4, so the 0 below can come only from the failed answer.
  finding->scriptNext(kNewBottleInfoPath, demo::ServerReply::raw("", 500));
  h.pullDown(screen->tableView());
  settle();
  EXPECT_EQ(screen->newCount(), 0);
  EXPECT_EQ(dots(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(findIcons(), kPlain);
}

TEST_F(FindTab, TheShakeScreenClearsItsDotOnceTheAppearanceAnswerIsIn) {
  launch();
  openTab();
  h.select(screen->tableView(), {1, 0});
  h.advance(ui::NavigationController::kTransitionDuration);
  auto shake = std::dynamic_pointer_cast<ShakeVC>(tabStack(3)->topViewController());
  ASSERT_TRUE(shake);
  EXPECT_TRUE(shake->hidesBottomBarWhenPushed());
  EXPECT_TRUE(foundation::UserDefaults::standard().boolFor(AppGeneral::getShakeTag())) << "set on opening";
  EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::nullopt);
  settle();

  // The hold has to be in place before going back, because the return sends the request. The visit
  // is already stored by then, yet the old dot stays until the rows reload.
  auto held = finding->holdNext(kNewBottleInfoPath);
  h.back();
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_EQ(dots(), (std::vector<bool>{false, true, true})) << "until the answer reloads the rows";
  held->release();
  settle();
  EXPECT_EQ(dots(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(findIcons(), kRedPoint) << "the house is still to visit";
}

TEST_F(FindTab, RowsWithoutTheirScreenOnlyDeselect) {
  launch();
  openTab();
  h.select(screen->tableView(), {2, 0});
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_EQ(tabStack(3)->viewControllers().size(), 1u);
  EXPECT_EQ(screen->tableView()->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(FindTab, TheDotsComeBackTheNextDayAndBelongToTheUser) {
  launch(1, "500");
  markToday(true, true);
  openTab();
  EXPECT_EQ(dots(), (std::vector<bool>{false, false, false}));
  // 86400 seconds are a full day, so the date changes whatever the hour at the start.
  h.advance(86400);
  h.pullDown(screen->tableView());
  settle();
  EXPECT_EQ(dots(), (std::vector<bool>{false, true, true})) << "a new day";

  // Marks the new day for user 500 first; otherwise the dots after the login of 501 would show
  // only that the day had changed.
  markToday(true, true);
  logIn(1, "501");
  h.pullDown(screen->tableView());
  settle();
  EXPECT_EQ(dots(), (std::vector<bool>{false, true, true})) << "another user's keys";
}

}  // namespace
