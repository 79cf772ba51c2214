/*
 * Tests the screen that lists received invitations to share a house, from loading through
 * accepting or rejecting to opening the inviter's page. The demo server supplies the invitations
 * and records the replies, so a test can check both what was sent and what the reloaded table
 * shows. An answered invitation leaves the list, and acceptance also reaches the house list
 * through a notification. Failed replies and failed loads are scripted for the next request just
 * before the action that sends it.
 */
#include "app/house/InvitationListVC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/account/person/PersonDetailVC.h"
#include "app/house/HouseHoldCell.h"
#include "app/house/HouseListVC.h"
#include "app/house/HouseNotifications.h"
#include "platform/foundation/format.h"
#include "tests/app/house/house_fixture.h"

namespace {

using demo::HouseHandlers;

class Invitations : public HouseScreens {
 protected:
  // The invitation id and the inviter's user id are different numbers on purpose, so that a mix-up
  // of the two shows in a test.
  static foundation::Value invitation(int id, const std::string& inviter, int inviterID) {
    return {{"id", id}, {"nick_name", inviter}, {"user_id", inviterID}, {"house_kind", 2}, {"house_level", 4}};
  }

  void threeInvitations() {
    houses->setInvitationsReceived({invitation(31, "小红", 601), invitation(32, "小兰", 602), invitation(33, "小绿", 603)});
  }

  // Acceptance through the house list does not use this helper; that test takes the screen from
  // the navigation instead, so that both screens are alive.
  std::shared_ptr<InvitationListVC> openInvitations() {
    screen = open(foundation::make<InvitationListVC>());
    return screen;
  }

  std::shared_ptr<HouseHoldCell> row(int section) {
    return std::dynamic_pointer_cast<HouseHoldCell>(h.cell(screen->tableView(), {section, 0}));
  }

  std::shared_ptr<InvitationListVC> screen;
};

TEST_F(Invitations, NoInvitationsShowTheEmptyState) {
  openInvitations();
  EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
  EXPECT_TRUE(h.exists(testkit::byText(InvitationListVC::kEmptyText)));
  EXPECT_EQ(screen->labelTitle()->text(), "邀请函");
}

TEST_F(Invitations, EachInvitationIsASectionOfOneRow) {
  threeInvitations();
  openInvitations();
  ASSERT_EQ(screen->tableView()->numberOfSections(), 3);
  auto table = screen->tableView();
  // The first header is 75 high and the following ones 2, so only the top of the table gets the
  // wide space.
  EXPECT_EQ(screen->heightForHeader(*table, 0), 75);
  EXPECT_EQ(screen->heightForHeader(*table, 1), 2);
  EXPECT_EQ(screen->heightForHeader(*table, 2), 2);
  EXPECT_EQ(table->rectForRow({1, 0}).height(), InvitationListVC::kRowHeight);
  EXPECT_EQ(row(1)->labOwnerCtrb()->text(), "小兰");
  EXPECT_FALSE(h.exists(testkit::byText(InvitationListVC::kEmptyText)));
}

TEST_F(Invitations, AcceptingPostsStatusOneAndTheHouseListShowsTheHouse) {
  threeInvitations();
  houses->setHouses({}, 0);
  // The house list is opened first and stays beneath the invitations, because the test checks that
  // it reloads without being opened again.
  auto list = open(foundation::make<HouseListVC>());
  ASSERT_EQ(list->tableView()->numberOfSections(), 1) << "only the offer of a new house";
  list->btnRightClicked();
  screen = std::dynamic_pointer_cast<InvitationListVC>(pushed());
  ASSERT_TRUE(screen);
  settle();
  // Notifications posted while the screens opened are discarded, so the count of 1 below belongs
  // to the acceptance.
  h.notifications().clear();

  // In the invitation form the button that invites elsewhere is the accept button. Row 1 is
  // invitation 32.
  h.tap(row(1)->btnInvent());
  settle();
  settle();  // the reloads the reply set off
  // Each reply is a pair of invitation id and status; 1 accepts and 2 rejects.
  EXPECT_EQ(houses->replies(), (std::vector<std::pair<std::string, std::string>>{{"32", "1"}}));
  EXPECT_TRUE(h.overlays().showing(foundation::format(InvitationListVC::kAcceptedText, "小兰")));
  EXPECT_EQ(h.notifications().count(kNotificationRefreshHouseList), 1u);
  EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
  // The accepted house has joined the offer, so the list grows from one section to two while the
  // invitations shrink from three to two.
  EXPECT_EQ(list->tableView()->numberOfSections(), 2) << "the accepted house is listed";
}

TEST_F(Invitations, RejectingPostsStatusTwo) {
  threeInvitations();
  openInvitations();
  h.tap(row(0)->btnReject());
  settle();
  EXPECT_EQ(houses->replies(), (std::vector<std::pair<std::string, std::string>>{{"31", "2"}}));
  EXPECT_TRUE(h.overlays().showing(foundation::format(InvitationListVC::kRejectedText, "小红")));
  EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
}

TEST_F(Invitations, AnUnsuccessfulReplyKeepsTheRowAndTellsNobody) {
  threeInvitations();
  openInvitations();
  h.notifications().clear();
  // The refusal comes as result 0 with a message. The invitation must stay so that it can be
  // answered again, and the house list has nothing to reload.
  houses->scriptNext(HouseHandlers::kReplyPath, demo::ServerReply::json({{"result", 0}, {"msg", "邀请已过期"}}));
  h.tap(row(2)->btnInvent());
  settle();
  EXPECT_TRUE(h.overlays().showing("邀请已过期"));
  EXPECT_EQ(h.notifications().count(kNotificationRefreshHouseList), 0u);
  EXPECT_EQ(screen->tableView()->numberOfSections(), 3);
}

TEST_F(Invitations, TheInvitersHeadOpensTheirPage) {
  threeInvitations();
  openInvitations();
  h.tap(row(2)->btnOwner());
  auto page = std::dynamic_pointer_cast<PersonDetailVC>(pushed());
  ASSERT_TRUE(page);
  // The page gets the inviter's user id 603, not the invitation's id 33.
  EXPECT_EQ(page->userID(), "603");
  EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(Invitations, AFailedListShowsTheEmptyState) {
  threeInvitations();
  openInvitations();
  // After a good load the next one fails with status 500. This screen then drops its rows and
  // shows the empty text, unlike the house list, which keeps what it had.
  houses->scriptNext(HouseHandlers::kInvitationListPath, demo::ServerReply::raw("", 500));
  screen->headerRereshing();
  settle();
  EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
  EXPECT_TRUE(h.exists(testkit::byText(InvitationListVC::kEmptyText)));
}

}  // namespace
