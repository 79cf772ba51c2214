/*
 * Opens the friend lists from the home tab and checks the friends, follows and fans pages, which
 * load together from three separate server paths. The fixture adds the friend list handlers to the
 * home fixture's server, and openLists() logs in, opens the home tab and taps its right bar
 * button. Lists set on the handlers before openLists() are what the pages show first; later
 * changes reach them through the refresh notification. The segments and the horizontal scroll view
 * choose the page on show.
 */
#include "app/discovery/FriendListVC.h"

#include <gtest/gtest.h>

#include "app/account/person/PersonDetailVC.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/models/HomeUsers.h"
#include "demo/appserver/discovery/FriendListHandlers.h"
#include "tests/app/discovery/home_fixture.h"

namespace {

using demo::FriendListHandlers;
using foundation::Value;

class FriendLists : public HomeScreen {
 protected:
  void SetUp() override {
    HomeScreen::SetUp();
    // A fatal failure in the base SetUp() returns from that function only. Without this check the
    // next line would go on to use a loopback that may not be set up.
    if (HasFatalFailure()) return;
    friends = FriendListHandlers::install(*loopback);
  }

  // The friend lists as the home tab opens them.
  std::shared_ptr<FriendListVC> openLists() {
    // The login comes first, as the home tab is opened for a logged-in user. The result is null if
    // the tap led elsewhere, and tests that skip the check rely on it being a FriendListVC.
    logIn(1);
    open();
    h.tap(screen->navigationItem().rightBarButtonItem()->customView());
    settle();
    h.advance(ui::NavigationController::kTransitionDuration);
    lists = std::dynamic_pointer_cast<FriendListVC>(stack->topViewController());
    return lists;
  }

  // Keeps the page's order, so comparing the result also checks the order of the rows.
  static std::vector<std::string> ids(const FriendsView& page) {
    std::vector<std::string> found;
    for (const auto& user : page.muArrayData()) found.push_back(user->userID());
    return found;
  }

  std::shared_ptr<FriendListHandlers> friends;
  std::shared_ptr<FriendListVC> lists;
};

TEST_F(FriendLists, TheHomeTabOpensThemAndAllThreePagesLoadAtOnce) {
  friends->setUsers(FriendListHandlers::kFriendsPath, {listedUser(1, 2)});
  friends->setUsers(FriendListHandlers::kFollowsPath, {listedUser(2, 2), listedUser(3, 2)});
  friends->setUsers(FriendListHandlers::kFansPath, {listedUser(4, 1)});
  ASSERT_TRUE(openLists());
  EXPECT_TRUE(lists->hidesBottomBarWhenPushed());
  EXPECT_EQ(ids(*lists->friendView()), (std::vector<std::string>{"1"}));
  EXPECT_EQ(ids(*lists->foucsView()), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(ids(*lists->fansView()), (std::vector<std::string>{"4"}));
  for (const char* path : {FriendListHandlers::kFriendsPath, FriendListHandlers::kFollowsPath, FriendListHandlers::kFansPath}) {
    SCOPED_TRACE(path);
    // One request per path without touching a segment shows that the pages do not wait to be
    // selected.
    ASSERT_EQ(received(path).size(), 1u);
    EXPECT_EQ(received(path).front().param("page"), "1");
  }
  EXPECT_EQ(lists->segMentCtrl()->titleForSegment(0), " 好  友 ");
  // The pages lie side by side, 320 wide: follows start at x = 320, and an offset of 640 brings
  // the fans into view.
  EXPECT_EQ(lists->foucsView()->frame(), (ui::Rect{320, 64, 320, 568}));
  EXPECT_EQ(lists->fansView()->tableView()->rectForRow({0, 0}).height(), FriendsView::kRowHeight);
}

TEST_F(FriendLists, AFollowChangeReloadsAllThreePagesFromPageOne) {
  std::vector<Value> many;
  for (int id = 1; id <= 12; ++id) many.push_back(listedUser(id, 2));
  friends->setUsers(FriendListHandlers::kFollowsPath, many);
  openLists();
  // The list has to hold all 12 users before the refresh, so that the check afterwards can tell
  // replacing from appending: only user 20 may remain.
  h.pullUp(lists->foucsView()->tableView());
  settle();
  ASSERT_EQ(lists->foucsView()->muArrayData().size(), 12u);

  friends->setUsers(FriendListHandlers::kFollowsPath, {listedUser(20, 2)});
  friends->setUsers(FriendListHandlers::kFansPath, {listedUser(21, 2)});
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshFriendList);
  settle();
  EXPECT_EQ(ids(*lists->foucsView()), (std::vector<std::string>{"20"}));
  EXPECT_EQ(ids(*lists->fansView()), (std::vector<std::string>{"21"}));
  for (const char* path : {FriendListHandlers::kFriendsPath, FriendListHandlers::kFollowsPath, FriendListHandlers::kFansPath}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(received(path).back().param("page"), "1");
  }
  // The friends list was not changed on the server, so its request count is what shows the reload:
  // one from opening and one from the notification.
  EXPECT_EQ(received(FriendListHandlers::kFriendsPath).size(), 2u);
}

TEST_F(FriendLists, EmptyPagesSayWhyAndLeadBackToTheHomeTab) {
  openLists();
  EXPECT_EQ(lists->friendView()->defaltView()->labelMessage()->text(), "相互关注才能有朋友啊亲");
  EXPECT_EQ(lists->foucsView()->defaltView()->labelMessage()->text(), "暂无关注");
  EXPECT_EQ(lists->fansView()->defaltView()->labelMessage()->text(), "暂无粉丝");
  h.tap(lists->friendView()->defaltView()->buttonBottom());
  h.advance(ui::NavigationController::kTransitionDuration);
  // The button pops back to the same home controller that openLists() started from, not to a new
  // one.
  EXPECT_EQ(stack->topViewController(), screen);
}

TEST_F(FriendLists, TheSegmentsAndTheSwipeFollowEachOther) {
  openLists();
  lists->segMentCtrl()->simulateSelect(1);
  // The offset is read once the switch has had its full duration.
  h.advance(FriendListVC::kSwitchDuration);
  EXPECT_EQ(lists->scroView()->contentOffset().x, 320);
  lists->scroView()->setContentOffset({640, 0});
  // The test reports the end of the swipe itself after moving the offset. The segment then follows
  // from the position: 640 / 320 = 2.
  lists->didEndDecelerating(*lists->scroView());
  EXPECT_EQ(lists->segMentCtrl()->selectedSegmentIndex(), 2);
  EXPECT_EQ(lists->segMentCtrl()->titleForSegment(2), " 粉 丝 ");
}

TEST_F(FriendLists, ARowOpensThatUsersPage) {
  friends->setUsers(FriendListHandlers::kFriendsPath, {listedUser(7, 2)});
  openLists();
  h.select(lists->friendView()->tableView(), {0, 0});
  h.advance(ui::NavigationController::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<PersonDetailVC>(stack->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->userID(), "7");
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

}  // namespace
