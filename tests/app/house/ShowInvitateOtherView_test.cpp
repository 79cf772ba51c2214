/*
 * Tests the popup that invites friends to a house. Friends are put on the demo server before
 * openPopup(), and the popup loads them page by page into a table. Tapping a row's button posts
 * that friend's id with the house id, and on success the popup tells the house screens through
 * notifications. The tests read the results on both sides: the requests and invitations the server
 * saw, and the rows, toasts and notification names in the app.
 */
#include "app/house/ShowInvitateOtherView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/house/InvitatePersonCell.h"
#include "app/shell/screens/BaseViewController.h"
#include "app/shell/models/HomeUsers.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/services/analytics.h"
#include "tests/app/house/house_fixture.h"

namespace {

using demo::FriendListHandlers;

class InvitePopup : public HouseScreens {
 protected:
  void SetUp() override {
    HouseScreens::SetUp();
    if (HasFatalFailure()) return;
    opener = open(foundation::make<BaseViewController>());
  }

  // Ids start at 101 and names at 1, so the row at index 3 is user 104, "好友4".
  std::vector<foundation::Value> users(int count) const {
    std::vector<foundation::Value> listed;
    for (int i = 1; i <= count; ++i) {
      listed.push_back({{"user_id", 100 + i}, {"nick_name", "好友" + std::to_string(i)}, {"head_image", pictureURL("u.jpg")}});
    }
    return listed;
  }

  std::shared_ptr<ShowInvitateOtherView> openPopup(const std::string& houseID = "7") {
    auto popup = ShowInvitateOtherView::ShowInvitateViewWithModel(houseID, opener);
    settle();
    return popup;
  }

  // The page parameter of each friend list request in the order received, which shows repeated and
  // missing requests alike.
  std::vector<std::string> pagesAsked() {
    std::vector<std::string> pages;
    for (const auto& request : received(FriendListHandlers::kFriendsPath)) pages.push_back(request.param("page"));
    return pages;
  }

  // Passed to each popup as the controller it was opened from.
  std::shared_ptr<BaseViewController> opener;
};

TEST_F(InvitePopup, OpensOnTheFirstPageOfFriendsAndCountsOnce) {
  friends->setUsers(FriendListHandlers::kFriendsPath, users(3));
  auto popup = openPopup();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(popup->arrayData().size(), 3u);
  const auto& events = services::Analytics::shared().events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "InviteOtherClicked"), 1);
  auto row = std::dynamic_pointer_cast<InvitatePersonCell>(h.cell(popup->tableView(), {0, 1}));
  ASSERT_TRUE(row);
  EXPECT_EQ(row->labelName()->text(), "好友2");
  EXPECT_EQ(popup->tableView()->rectForRow({0, 1}).height(), 50);
}

// 25 friends come in pages of 10, 10 and 5, so two pulls after the opening load them all. Pulling
// down asks for page 1 again and replaces the rows, which leaves 10 and not 35.
TEST_F(InvitePopup, PullingUpAppendsAndPullingDownStartsAgain) {
  friends->setUsers(FriendListHandlers::kFriendsPath, users(25));
  auto popup = openPopup();
  h.pullUp(popup->tableView());
  // Lets the second page arrive before the next pull asks for the third.
  settle();
  h.pullUp(popup->tableView());
  settle();
  EXPECT_EQ(popup->arrayData().size(), 25u);
  h.pullDown(popup->tableView());
  settle();
  EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "3", "1"}));
  EXPECT_EQ(popup->arrayData().size(), 10u);
  EXPECT_EQ(popup->arrayData().front()->nickName(), "好友1");
}

TEST_F(InvitePopup, InvitingAFriendPostsTheHouseAndTellsTheHouseScreens) {
  friends->setUsers(FriendListHandlers::kFriendsPath, users(5));
  auto popup = openPopup("42");
  auto row = std::dynamic_pointer_cast<InvitatePersonCell>(h.cell(popup->tableView(), {0, 3}));
  ASSERT_TRUE(row);
  // Drops what was posted while the popup opened, so that the names below come from the
  // invitation.
  h.notifications().clear();
  h.tap(row->btnInvitate());
  settle();
  // The friend's id comes first, then the house the popup was opened for.
  EXPECT_EQ(houses->invitations(), (std::vector<std::pair<std::string, std::string>>{{"104", "42"}}));
  EXPECT_TRUE(h.overlays().showing(ShowInvitateOtherView::kInvitedText));
  std::vector<std::string> houseNotices;
  // Keeps only the names about houses, so other notifications do not disturb the comparison; the
  // detail notice is expected before the list notice.
  for (const auto& name : h.notifications().names()) {
    if (name.find("HOUSE") != std::string::npos) houseNotices.push_back(name);
  }
  EXPECT_EQ(houseNotices, (std::vector<std::string>{"NOTIFICATION_REFREASH_HOUSE_DETAIL", "NOTIFICATION_REFREASH_HOUSE_LIST"}));
  EXPECT_TRUE(popup->window()) << "the popup stays for more invitations";
}

TEST_F(InvitePopup, ARefusedInvitationTellsNobody) {
  friends->setUsers(FriendListHandlers::kFriendsPath, users(1));
  auto popup = openPopup();
  // The refusal is in the reply's body: result 0 with a message, which is the text the user sees.
  houses->scriptNext(demo::HouseHandlers::kInvitePath,
                     demo::ServerReply::json({{"result", 0}, {"msg", "对方已有公寓"}}));
  h.notifications().clear();
  h.tap(std::dynamic_pointer_cast<InvitatePersonCell>(h.cell(popup->tableView(), {0, 0}))->btnInvitate());
  settle();
  EXPECT_FALSE(h.overlays().everShowed(ShowInvitateOtherView::kInvitedText));
  EXPECT_TRUE(h.overlays().showing("对方已有公寓")) << "the client's toast of the server's message";
  for (const auto& name : h.notifications().names()) EXPECT_EQ(name.find("HOUSE"), std::string::npos) << name;
}

// No users are put on the server, so the first page comes back empty and a text and a picture
// stand in for the rows.
TEST_F(InvitePopup, WithoutFriendsItSaysSo) {
  auto popup = openPopup();
  EXPECT_TRUE(popup->arrayData().empty());
  EXPECT_TRUE(h.exists(testkit::byText(ShowInvitateOtherView::kEmptyText)));
  EXPECT_TRUE(h.exists(testkit::byImage("person")));
}

// One tap does both: the guide is pushed as a new screen and the popup leaves the window.
TEST_F(InvitePopup, HelpClosesAndOpensTheHouseGuide) {
  auto popup = openPopup();
  h.tap(popup->btnHelp());
  auto guide = std::dynamic_pointer_cast<WebviewDetailsVC>(pushed());
  ASSERT_TRUE(guide);
  EXPECT_TRUE(guide->isHouseGuide());
  EXPECT_TRUE(guide->hidesBottomBarWhenPushed());
  EXPECT_FALSE(popup->window());
}

// A popup for another house also takes the old one's place, so one panel is left.
TEST_F(InvitePopup, OpeningAgainReplacesThePopup) {
  openPopup("7");
  auto second = openPopup("8");
  EXPECT_EQ(h.findAll(testkit::byTag(ShowInvitateOtherView::kPanelTag), testkit::Visibility::All).size(), 1u);
  EXPECT_EQ(second->houseID(), "8");
}

}  // namespace
