/*
 * Opens the friends screen on the find tab's stack against a scripted friend list and checks its
 * rows, its empty state, its reloads and the page behind a row. The list is set on the server
 * before the screen opens, since opening sends the first request; later changes reach the screen
 * through a notification or a pull down. The last test stands apart: it needs no app or server and
 * checks how a contact record derives its index letter from its name.
 */
#include "app/discovery/TelephoneBookVC.h"

#include <gtest/gtest.h>

#include <map>

#include "app/account/person/PersonDetailVC.h"
#include "app/chat/AddressBook.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/views/cells/PersonCell.h"
#include "demo/appserver/discovery/FriendListHandlers.h"
#include "platform/foundation/notification_center.h"
#include "tests/app/discovery/discovery_fixture.h"
#include "tests/app/discovery/home_fixture.h"

namespace {

using demo::FriendListHandlers;
using demo::ServerReply;

class MyFriends : public DiscoveryApp {
 protected:
  void SetUp() override {
    DiscoveryApp::SetUp();
    if (HasFatalFailure()) return;
    friends = FriendListHandlers::install(*loopback);
  }

  // The screen pushed on the find tab's stack, its first answer in.
  void openFriends() {
    launch();
    ASSERT_TRUE(h.selectTab(3));
    stack = tabStack(3);
    ASSERT_TRUE(stack);
    screen = foundation::make<TelephoneBookVC>();
    stack->pushViewController(screen, false);
    settle();
  }

  // Gives the ids in the order of the list, so comparisons cover order as well as content.
  std::vector<std::string> ids() {
    std::vector<std::string> found;
    for (const auto& user : screen->muArrayData()) found.push_back(std::dynamic_pointer_cast<HomeUsers>(user)->userID());
    return found;
  }

  std::shared_ptr<FriendListHandlers> friends;
  std::shared_ptr<ui::NavigationController> stack;
  std::shared_ptr<TelephoneBookVC> screen;
};

TEST_F(MyFriends, TheFirstPageOfFriendsFillsTheList) {
  std::vector<foundation::Value> users;
  // Two more than a page, so that the size check below tells one page from the whole list.
  for (int id = 1; id <= FriendListHandlers::kPageSize + 2; ++id) users.push_back(listedUser(id, 2));
  friends->setUsers(FriendListHandlers::kFriendsPath, users);
  openFriends();
  EXPECT_TRUE(h.exists(testkit::byText("我的好友")));
  ASSERT_EQ(screen->muArrayData().size(), static_cast<size_t>(FriendListHandlers::kPageSize));
  EXPECT_TRUE(screen->defaltView()->isHidden());
  // Each friend has a section of its own, so the first friend is at {0, 0} and the next would be
  // at {1, 0}.
  EXPECT_EQ(screen->tableView()->numberOfSections(), FriendListHandlers::kPageSize);
  EXPECT_TRUE(std::dynamic_pointer_cast<PersonCell>(h.cell(screen->tableView(), {0, 0})));
  const auto sent = received(FriendListHandlers::kFriendsPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("page"), "") << "no page: the server's first";

  h.pullUp(screen->tableView());
  settle();
  EXPECT_EQ(received(FriendListHandlers::kFriendsPath).size(), 1u) << "pulling up loads nothing";
}

TEST_F(MyFriends, AnEmptyListLeadsToTheHomeTab) {
  // No users are set, so the server's list is empty.
  openFriends();
  ASSERT_TRUE(screen->defaltView());
  EXPECT_FALSE(screen->defaltView()->isHidden());
  EXPECT_EQ(screen->defaltView()->labelMessage()->text(), TelephoneBookVC::kEmptyText);
  EXPECT_EQ(screen->defaltView()->frame(), (ui::Rect{0, 104, 320, 300}));
  ASSERT_TRUE(h.tap(screen->defaltView()->buttonBottom()));
  // The button leaves the friends screen for the first tab; the test had started from tab 3.
  EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(MyFriends, AFollowChangeReloadsAndARefusedAnswerKeepsTheList) {
  friends->setUsers(FriendListHandlers::kFriendsPath, {listedUser(7, 1)});
  openFriends();
  EXPECT_EQ(ids(), std::vector<std::string>{"7"});

  friends->setUsers(FriendListHandlers::kFriendsPath, {listedUser(8, 1), listedUser(9, 2)});
  foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshFriendList);
  settle();
  // The new answer replaces the list: 7 is gone and not followed by 8 and 9.
  EXPECT_EQ(ids(), (std::vector<std::string>{"8", "9"}));

  // A refusal in a proper answer and a server error with an empty body must end alike, with the
  // old rows kept and the refresh header put away. A header left running would look like a load
  // that does not finish.
  for (const ServerReply& reply : {ServerReply::json({{"result", 0}, {"msg", "失败"}}), ServerReply::raw("", 500)}) {
    friends->scriptNext(FriendListHandlers::kFriendsPath, reply);
    h.pullDown(screen->tableView());
    settle();
    EXPECT_EQ(ids(), (std::vector<std::string>{"8", "9"}));
    EXPECT_FALSE(screen->tableView()->refresh().isHeaderRefreshing());
  }
}

TEST_F(MyFriends, ARowOpensThatUsersPage) {
  friends->setUsers(FriendListHandlers::kFriendsPath, {listedUser(7, 2)});
  openFriends();
  h.select(screen->tableView(), {0, 0});
  h.advance(ui::NavigationController::kTransitionDuration);
  auto page = std::dynamic_pointer_cast<PersonDetailVC>(stack->topViewController());
  ASSERT_TRUE(page);
  EXPECT_EQ(page->userID(), "7");
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST(AddressBookRecord, ContactsAreFiledUnderTheirIndexLetter) {
  std::map<std::string, std::vector<std::string>> groups;
  for (const char* name : {"张三", "abc", "1x", "李四", "Zoe", "章子"}) {
    auto contact = foundation::make<AddressBook>();
    contact->setName(name);
    EXPECT_EQ(contact->name(), std::string(name));
    // A name without a letter would land under the empty key, which the expected map lacks, so it
    // would fail the comparison.
    groups[contact->firstLetter().value_or("")].push_back(*contact->name());
  }
  // Letters come in upper case, Chinese names go by the sound of their first character (张 and 章
  // under Z, 李 under L), and a leading digit goes under "#". Inside a group the names keep the
  // order in which they were added.
  const std::map<std::string, std::vector<std::string>> expected{
      {"#", {"1x"}}, {"A", {"abc"}}, {"L", {"李四"}}, {"Z", {"张三", "Zoe", "章子"}}};
  EXPECT_EQ(groups, expected);

  auto fresh = foundation::make<AddressBook>();
  EXPECT_TRUE(fresh->phones().empty());
  EXPECT_TRUE(fresh->others().empty());
  // A record that was given no name has no letter at all, rather than "#".
  EXPECT_FALSE(fresh->firstLetter());
  fresh->setName("");
  EXPECT_FALSE(fresh->firstLetter()) << "an empty name gives no letter";
  fresh->phones()["mobile"] = "13800000000";
  EXPECT_EQ(fresh->phones().at("mobile"), "13800000000");
}

}  // namespace
