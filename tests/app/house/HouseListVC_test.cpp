/*
 * Drives the house list screen against the demo server and checks what it shows, sends, stores and
 * schedules. A test sets the server's houses, coins or a scripted answer first, opens the screen,
 * acts through a button or a direct call, then settles so that the answers arrive before anything
 * is checked. Sign-ins leave traces in two places besides the screen, the sign book and the local
 * reminders, and several tests follow both across a moving clock. The list ends with an offer of a
 * new house, so a successful answer gives one section more than there are houses.
 */
#include "app/house/HouseListVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/discovery/FindVC.h"
#include "app/house/HouseDetailVC.h"
#include "app/house/HouseHoldCell.h"
#include "app/house/HouseItems.h"
#include "app/house/HouseSignBook.h"
#include "app/house/InvitationListVC.h"
#include "app/house/ShowHouseGradeView.h"
#include "app/house/ShowHouseView.h"
#include "app/house/ShowInvitateOtherView.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/views/CoinNotEnough.h"
#include "app/shell/LocalNotificationManger.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics.h"
#include "tests/app/house/house_fixture.h"

namespace {

using demo::HouseHandlers;

// The screen is kept in the fixture because the row and sign-in helpers work on it; a test must
// open the list before calling them.
class HouseList : public HouseScreens {
 protected:
  std::shared_ptr<HouseListVC> openList() {
    screen = open(foundation::make<HouseListVC>());
    return screen;
  }

  // Houses are sections of one row each, so the section number alone picks a cell. A null result
  // means that no house cell is there.
  std::shared_ptr<HouseHoldCell> row(int section) {
    return std::dynamic_pointer_cast<HouseHoldCell>(h.cell(screen->tableView(), {section, 0}));
  }

  // Signs in through the list, as the panel's callback does.
  void signIn(const std::string& houseID) {
    screen->gradeHouse(ShowHouseGradeView::kSignIn, houseID);
    settle();
  }

  // Partner 0 makes the row offer an invitation, and the default level 3 leaves the upgrade button
  // visible. Tests that need another state change the returned value.
  static foundation::Value house(int id, double level = 3) {
    return {{"house_id", id}, {"house_kind", 1}, {"level", level}, {"creator_id", 500}, {"partner_id", 0}};
  }

  // Seconds from now to each reminder carrying `key`.
  static std::vector<double> remindersOf(const std::string& key, const std::string& value = {}) {
    // Fire dates are turned into distances from now and compared exactly, which works because the
    // tests move the clock themselves with advance.
    std::vector<double> after;
    const double now = foundation::Date::now().timeIntervalSince1970();
    for (const auto& reminder : reminders()) {
      const auto& carried = foundation::get(reminder.userInfo, key);
      // An empty value accepts any reminder that has the key; otherwise the carried value is
      // compared as text, so a number and its text form count as equal.
      if (carried.is_null() || (!value.empty() && foundation::textOf(carried) != value)) continue;
      after.push_back(reminder.fireDate.timeIntervalSince1970() - now);
    }
    return after;
  }

  static std::int64_t count(const std::string& houseID) { return HouseSignBook::signCount(houseID); }

  std::shared_ptr<HouseListVC> screen;
};

TEST_F(HouseList, AUserWithoutHousesSeesOnlyTheOfferOfANewOne) {
  // The second argument is the price of a new house, which the screen passes on to the shared
  // settings.
  houses->setHouses({}, 800);
  openList();
  ASSERT_EQ(screen->tableView()->numberOfSections(), 1);
  auto offer = row(0);
  ASSERT_TRUE(offer);
  EXPECT_FALSE(offer->btnBuy()->isHidden());
  EXPECT_EQ(AppGeneral::sharedInstance()->buyHouseCoin(), 800);
  EXPECT_TRUE(foundation::UserDefaults::standard().boolFor(AppGeneral::getHouseTag()));
  const auto& events = services::Analytics::shared().events();
  // Opening the list once logs the event once; a screen that logged on each reload would be caught
  // here.
  EXPECT_EQ(std::count(events.begin(), events.end(), "LoveHouseClicked"), 1);
  h.select(screen->tableView(), {0, 0});
  EXPECT_FALSE(pushed()) << "the offer has no page";
}

TEST_F(HouseList, RowsFollowTheAnswerAndOpenTheirHouse) {
  houses->setHouses({house(7), house(8, 11)}, 500);
  openList();
  // Two houses and the offer make three sections: 0 and 1 are the houses, 2 is the offer.
  ASSERT_EQ(screen->tableView()->numberOfSections(), 3);
  EXPECT_EQ(screen->tableView()->rectForRow({0, 0}).height(), HouseListVC::kRowHeight);
  // House 8 was given level 11, the top, so its row has nothing to upgrade to.
  EXPECT_TRUE(row(1)->btnUpgrade()->isHidden());
  EXPECT_FALSE(row(2)->btnBuy()->isHidden());
  h.select(screen->tableView(), {1, 0});
  auto detail = std::dynamic_pointer_cast<HouseDetailVC>(pushed());
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->houseID(), "8");
  EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
}

TEST_F(HouseList, TheFindTabsLoveApartmentRowOpensTheList) {
  houses->setHouses({}, 0);
  auto find = open(foundation::make<FindVC>());
  // The love apartment entry is row 0 of section 2 in the find tab, so adding a section above it
  // breaks this test.
  h.select(find->tableView(), {2, 0});
  settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<HouseListVC>(pushed()));
}

// The day is played through sign by sign. The first sets one house reminder after two hours and
// three day reminders after 1, 3 and 7 days; the second, an hour later, replaces these four; the
// third counts but leaves the reminders as they are.
TEST_F(HouseList, ThreeSignInsADayEachCountedAndRemindedOfTwice) {
  houses->setHouses({house(7)}, 0);
  openList();
  // Taken before the sign-in, so the next date can be compared exactly with now + 7200.
  const double now = foundation::Date::now().timeIntervalSince1970();

  signIn("7");
  EXPECT_TRUE(h.overlays().showing("签到成功"));
  EXPECT_EQ(count("7"), 1);
  EXPECT_EQ(HouseSignBook::nextSignDate("7")->timeIntervalSince1970(), now + 7200);
  EXPECT_EQ(remindersOf(LocalNotificationManger::kHouseIDKey, "7"), std::vector<double>{7200});
  // The three distances are whole days in seconds: 1 * 86400, 3 * 86400 = 259200 and 7 * 86400 =
  // 604800.
  EXPECT_EQ(remindersOf("KEY_GRADE_DAY_1"), std::vector<double>{86400});
  EXPECT_EQ(remindersOf("KEY_GRADE_DAY_2"), std::vector<double>{259200});
  EXPECT_EQ(remindersOf("KEY_GRADE_DAY_3"), std::vector<double>{604800});
  const auto reminder = reminders().back();
  EXPECT_EQ(reminder.alertBody, LocalNotificationManger::kReminderText);
  EXPECT_EQ(reminder.badge, 1);
  EXPECT_EQ(foundation::textOf(foundation::get(reminder.userInfo, "KeyLocationContent")), LocalNotificationManger::kReminderText);

  h.advance(3600);
  signIn("7");
  EXPECT_EQ(count("7"), 2);
  EXPECT_EQ(reminders().size(), 4u) << "the reminders of the first sign-in were replaced";
  // Still 7200, although an hour has passed: a reminder left from the first sign-in would be only
  // 3600 away.
  EXPECT_EQ(remindersOf(LocalNotificationManger::kHouseIDKey, "7"), std::vector<double>{7200});

  const auto before = reminders();
  signIn("7");
  EXPECT_EQ(count("7"), 3);
  EXPECT_EQ(reminders().size(), before.size()) << "nothing left to remind of today";
  // The size alone would also match if the reminders were cancelled and set again; the unchanged
  // id shows that they were not touched.
  EXPECT_EQ(reminders().front().id, before.front().id);

  // The scripted success brings the screen to a fourth accepted sign-in, so the limit tested is
  // the one in the sign book, not a refusal by the server.
  houses->scriptNext(HouseHandlers::kSignPath, demo::ServerReply::json({{"result", 1}}));
  const auto date = HouseSignBook::nextSignDate("7");
  signIn("7");
  EXPECT_EQ(count("7"), 3);
  EXPECT_EQ(HouseSignBook::nextSignDate("7"), date) << "a fourth success changes nothing";
}

TEST_F(HouseList, ASignInBeforeEightIsRemindedOfAtEight) {
  h.advance(19 * 3600 + 10 * 60);  // 05:10 the next morning
  houses->setHouses({house(7)}, 0);
  openList();
  signIn("7");
  // Two hours after 05:10 would be 07:10, before eight, so the reminder is pushed back. The shift
  // is three whole hours, 10800 seconds, which keeps the minutes and lands at 08:10.
  EXPECT_EQ(remindersOf(LocalNotificationManger::kHouseIDKey, "7"), std::vector<double>{10800});
  EXPECT_TRUE(remindersOf("KEY_GRADE_DAY_1").empty()) << "day reminder 1 is dropped";
  // The later day reminders move by the same three hours: 259200 + 10800 = 270000 and 604800 +
  // 10800 = 615600 seconds.
  EXPECT_EQ(remindersOf("KEY_GRADE_DAY_2"), std::vector<double>{259200 + 10800});
  EXPECT_EQ(remindersOf("KEY_GRADE_DAY_3"), std::vector<double>{604800 + 10800});
}

TEST_F(HouseList, EachHouseKeepsItsOwnCountsAndReminders) {
  houses->setHouses({house(7), house(8)}, 0);
  openList();
  // A reminder that belongs to something else is scheduled first, to show that replacing the house
  // reminders picks them by key and does not clear the whole schedule.
  services::LocalNotification other;
  other.fireDate = foundation::Date::now().addingTimeInterval(50000);
  other.userInfo = {{"KeyOther", "1"}};
  services::LocalNotifications::shared().schedule(other);
  signIn("7");
  signIn("8");
  EXPECT_EQ(count("7"), 1);
  EXPECT_EQ(count("8"), 1);
  EXPECT_EQ(remindersOf(LocalNotificationManger::kHouseIDKey, "7").size(), 1u) << "the other house's reminder stays";
  EXPECT_EQ(remindersOf(LocalNotificationManger::kHouseIDKey, "8").size(), 1u);
  // The day reminders are shared by the houses: the sign-in for house 8 replaces those set for
  // house 7, so one is left, not two.
  EXPECT_EQ(remindersOf("KEY_GRADE_DAY_1").size(), 1u);
  EXPECT_EQ(remindersOf("KeyOther").size(), 1u) << "reminders that are not the house's stay";
  h.advance(24 * 3600);
  // The count belongs to a calendar day, so the same house id reads 0 again once the clock is in
  // the next one.
  EXPECT_EQ(count("7"), 0) << "a new day counts anew";
}

TEST_F(HouseList, ARefusedSignInWritesAndSchedulesNothing) {
  houses->setHouses({house(7)}, 0);
  openList();
  // The request itself succeeds and carries result 0, which is how the server refuses. The sign
  // book and the reminders must wait for result 1, or a refused sign-in would use up one of the
  // day's three.
  houses->scriptNext(HouseHandlers::kSignPath, demo::ServerReply::json({{"result", 0}, {"msg", "签到太频繁"}}));
  signIn("7");
  EXPECT_TRUE(h.overlays().showing("签到太频繁"));
  EXPECT_EQ(count("7"), 0);
  EXPECT_FALSE(HouseSignBook::nextSignDate("7"));
  EXPECT_TRUE(reminders().empty());
}

TEST_F(HouseList, TheUpgradeButtonOpensThePanelWhoseSignInIsSent) {
  houses->setHouses({house(7)}, 0);
  // The panel asks for the house's sign data when it opens, so the answer has to be in place
  // before the upgrade button is tapped.
  houses->setSignInfo("7", {{"creator_id", 500}, {"partner_id", 0}, {"level", 3}});
  openList();
  h.tap(row(0)->btnUpgrade());
  settle();
  auto panel = h.find<ShowHouseGradeView>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->houseID(), "7");
  // Unlike the other sign-in tests this one goes through the panel's button, which proves that its
  // callback reaches the list.
  h.tap(panel->btnAsign());
  settle();
  EXPECT_EQ(received(HouseHandlers::kSignPath).size(), 1u);
  EXPECT_EQ(count("7"), 1);
}

TEST_F(HouseList, AnUpgradeShortOfCoinsShowsTheCoinAlertAndDoesNotReload) {
  houses->setHouses({house(7)}, 0);
  houses->setSignInfo("7", {{"level_up_coin_count", 300}});
  openList();
  // Counted after the first load, so that equality at the end means no further list request was
  // sent.
  const auto lists = received(HouseHandlers::kHouseListPath).size();
  screen->gradeHouse(ShowHouseGradeView::kCoinUpgrade, "7");
  settle();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), CoinNotEnough::kCoinsShortText);
  EXPECT_EQ(received(HouseHandlers::kHouseListPath).size(), lists);
}

TEST_F(HouseList, AnUpgradeReloadsAndSetsTheDayRemindersAgain) {
  houses->setHouses({house(7, 4)}, 0);
  // The sign data repeats level 4 from the list entry, so both answers describe the same house.
  // The upgrade costs 300 of the 1000 coins.
  houses->setSignInfo("7", {{"level_up_coin_count", 300}, {"level", 4}});
  houses->setCoins(1000);
  openList();
  signIn("7");
  screen->gradeHouse(ShowHouseGradeView::kCoinUpgrade, "7");
  settle();
  EXPECT_TRUE(h.overlays().showing("升级成功"));
  EXPECT_EQ(row(0)->labelLevel()->text(), "LV5");
  // The sign-in had set four reminders. The upgrade removes the one for the next sign-in and sets
  // the three day reminders again, which leaves three.
  EXPECT_TRUE(remindersOf(LocalNotificationManger::kHouseIDKey, "7").empty());
  EXPECT_EQ(remindersOf("KEY_GRADE_DAY_1").size(), 1u);
  EXPECT_EQ(reminders().size(), 3u);
}

TEST_F(HouseList, BuyingAHouseInAStyleSendsItsKindAndReloads) {
  houses->setHouses({}, 800);
  houses->setCoins(1000);
  openList();
  h.tap(row(0)->btnBuy());
  auto chooser = h.find<ShowHouseView>();
  ASSERT_TRUE(chooser);
  EXPECT_TRUE(h.exists(testkit::byText("800")));
  // Tiles count from 0 and kinds from 1, so the third tile, index 2, is sent as kind 3.
  h.tap(chooser->tileButtons()[2]);
  h.tap(chooser->btnBuy());
  settle();
  ASSERT_EQ(received(HouseHandlers::kBuyPath).size(), 1u);
  EXPECT_EQ(received(HouseHandlers::kBuyPath).front().param("kind"), "3");
  EXPECT_TRUE(h.overlays().showing("购买成功"));
  // The reload brings the bought house and the offer after it.
  EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
}

TEST_F(HouseList, APurchaseShortOfCoinsShowsOnlyTheCoinAlert) {
  houses->setHouses({}, 800);
  openList();
  screen->buyHouseWithKind("1");
  settle();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), CoinNotEnough::kCoinsShortText);
  // The server's own message must not appear as a toast on top of the alert.
  EXPECT_FALSE(h.overlays().everShowed(HouseHandlers::kCoinsShortText)) << "the purchase is a quiet path";
}

// Two kinds of failure are covered: a status 500 before anything was loaded, and a result 0 after
// a good answer. With no price known the screen leaves out the offer; later it keeps both the rows
// and the price of 800.
TEST_F(HouseList, AFailedListKeepsWhatWasShownAndNeverOffersAHouseForNothing) {
  houses->scriptNext(HouseHandlers::kHouseListPath, demo::ServerReply::raw("", 500));
  openList();
  EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
  EXPECT_EQ(AppGeneral::sharedInstance()->buyHouseCoin(), 0);

  houses->setHouses({house(7)}, 800);
  screen->headerRereshing();
  settle();
  houses->scriptNext(HouseHandlers::kHouseListPath, demo::ServerReply::json({{"result", 0}, {"msg", "稍后再试"}}));
  screen->headerRereshing();
  settle();
  EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
  EXPECT_EQ(AppGeneral::sharedInstance()->buyHouseCoin(), 800);
}

TEST_F(HouseList, TheInviteButtonInvitesOrSaysAnInvitationWaits) {
  foundation::Value waiting = house(8);
  // A partner without an agreement field is enough to make the row a waiting one.
  waiting["partner_id"] = 9;
  houses->setHouses({house(7), waiting}, 0);
  openList();
  h.tap(row(1)->btnInvent());
  EXPECT_TRUE(h.overlays().showing(HouseListVC::kWaitingText));
  EXPECT_FALSE(h.exists(testkit::byClass<ShowInvitateOtherView>()));
  h.advance(0.5);
  h.tap(row(0)->btnInvent());
  settle();
  auto popup = h.find<ShowInvitateOtherView>();
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->houseID(), "7");
}

TEST_F(HouseList, TheInvitationsButtonMovesOnlyWhileInvitationsWait) {
  houses->setInviteCount(0);
  openList();
  auto still = std::dynamic_pointer_cast<ui::Button>(screen->navigationItem().rightBarButtonItem()->customView());
  ASSERT_TRUE(still);
  // With no invitations the bar shows a still picture in a button of its own; with two waiting,
  // the bar item is replaced by the screen's moving one, which opens the invitations.
  EXPECT_EQ(still->image()->name(), "invitationmsg");
  houses->setInviteCount(2);
  screen->getInviteListCount();
  settle();
  EXPECT_EQ(screen->navigationItem().rightBarButtonItem(), screen->btnRight());
  h.tap(std::dynamic_pointer_cast<ui::Button>(screen->btnRight()->customView()));
  auto invitations = std::dynamic_pointer_cast<InvitationListVC>(pushed());
  ASSERT_TRUE(invitations);
  EXPECT_TRUE(invitations->hidesBottomBarWhenPushed());
}

TEST_F(HouseList, AnInvitationElsewhereReloadsTheList) {
  openList();
  // The list has already loaded once on opening, so the check is for exactly one request more.
  const auto lists = received(HouseHandlers::kHouseListPath).size();
  foundation::NotificationCenter::defaultCenter().post("NOTIFICATION_REFREASH_HOUSE_LIST");
  settle();
  EXPECT_EQ(received(HouseHandlers::kHouseListPath).size(), lists + 1);
}

}  // namespace
