/*
 * Checks the house grade popup, whose sign-in button depends on two sources: the state the server
 * answers and the sign-ins stored on this device in the user defaults. Tests prepare either or
 * both before openPanel(), which opens the popup and waits for the answer. The popup hands the
 * chosen kind of upgrade to a block, and the block appends it to kinds. Cases that refuse or
 * merely close are recognised by kinds staying empty.
 */
#include "app/house/ShowHouseGradeView.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/house/HouseSignBook.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics.h"
#include "platform/ui/window.h"
#include "tests/app/house/house_fixture.h"

namespace {

class GradePanel : public HouseScreens {
 protected:
  void SetUp() override {
    HouseScreens::SetUp();
    if (HasFatalFailure()) return;
    h.show(foundation::make<ui::ViewController>());
  }

  std::shared_ptr<ShowHouseGradeView> openPanel(const std::string& houseID = "7") {
    auto panel = ShowHouseGradeView::ShowGradeViewWithModel(houseID, [this](std::int64_t kind) { kinds.push_back(kind); });
    settle();
    return panel;
  }

  // Writes what the popup reads when it opens: the number of sign-ins and the moment the wait
  // ends, which lies waitSeconds from now. Call it before openPanel(); a second call for the same
  // house overwrites the first.
  static void storeSignIns(const std::string& houseID, std::int64_t count, double waitSeconds) {
    auto& defaults = foundation::UserDefaults::standard();
    defaults.set(HouseSignBook::countKey(houseID), count);
    defaults.set(HouseSignBook::dateKey(houseID), foundation::makeDate(foundation::Date::now().addingTimeInterval(waitSeconds)));
  }

  size_t panelsOnWindow() { return h.findAll(testkit::byTag(ShowHouseGradeView::kPanelTag), testkit::Visibility::All).size(); }

  // A list and not a single value, so that a kind handed over twice or in the wrong order shows.
  std::vector<std::int64_t> kinds;
};

// creator_id 500 is the fixture's logged-in user, so the popup sees the user as the creator. The
// two sign-in counts differ, 1 and 2, to tell the members apart.
foundation::Value signInfo(double exp, double maxExp, double level = 3) {
  return {{"creator_id", 500},     {"creator_nick_name", "阿明"},  {"creator_sign_count", 1}, {"partner_id", 9},
          {"partner_nick_name", "阿红"}, {"partner_sign_count", 2}, {"level_exp", exp},       {"max_level_exp", maxExp},
          {"level", level},        {"level_up_coin_count", 300}};
}

TEST_F(GradePanel, ShowsTheHousesExperienceMembersAndCoinPrice) {
  houses->setSignInfo("7", signInfo(50, 200));
  auto panel = openPanel();
  ASSERT_TRUE(panel);
  EXPECT_EQ(received(demo::HouseHandlers::kSignInfoPath).front().param("house_id"), "7");
  EXPECT_EQ(panel->labelExperience()->text(), "经验值：50/200");
  const auto styled = panel->labelExperience()->attributedText();
  ASSERT_TRUE(styled);
  // 50 of 200 is a quarter, and a quarter of a 250 point track is 62.5.
  EXPECT_EQ(panel->labelCurrent()->frame().width(), 62.5);
  EXPECT_EQ(panel->labelOwerCount()->text(), "签到 1 次");
  EXPECT_EQ(panel->labelPartnerCount()->text(), "签到 2 次");
  EXPECT_EQ(panel->labelPartner()->text(), "阿红");
  EXPECT_EQ(panel->btnBuy()->title(), "金币升级(300金币)");
  EXPECT_EQ(panel->btnAsign()->title(), "签到升级");
  // Taken from the creator's count of 1; the partner's is 2.
  EXPECT_EQ(panel->maxCount(), 1) << "the user is the creator";
  EXPECT_TRUE(panel->btnPartner()->superview()) << "a partner keeps the second row";
  EXPECT_EQ(panel->membersBox()->frame().height(), 100);
}

// 500 of 200 would be two and a half tracks and -40 of 200 a negative width; the bar is held
// between 0 and kBarWidth.
TEST_F(GradePanel, TheBarNeverLeavesItsTrack) {
  houses->setSignInfo("7", signInfo(500, 200));
  EXPECT_EQ(openPanel()->labelCurrent()->frame().width(), ShowHouseGradeView::kBarWidth);
  houses->setSignInfo("7", signInfo(-40, 200));
  EXPECT_EQ(openPanel()->labelCurrent()->frame().width(), 0);
}

TEST_F(GradePanel, AHouseWithoutPartnerShowsOnlyTheCreatorInACompactBox) {
  foundation::Value info = signInfo(0, 0);
  // Only the id goes; the partner's name and count are still in the answer, so it is the id that
  // decides whether the second row exists.
  info.erase("partner_id");
  houses->setSignInfo("7", info);
  auto panel = openPanel();
  EXPECT_FALSE(panel->btnPartner()->superview());
  EXPECT_FALSE(panel->labelPartnerCount()->superview());
  EXPECT_EQ(panel->membersBox()->frame().height(), 60);
  EXPECT_EQ(panel->box()->frame().height(), panel->btnBuy()->frame().maxY() + 10);
  // A maximum of 0 is shown as 1, the same text as when the state could not be loaded.
  EXPECT_EQ(panel->labelExperience()->text(), "经验值：0/1");
}

// The countdown keeps its own hours, minutes and seconds and takes one off each tick: each
// case starts just before a carry (a minute, an hour, the end), so that it runs a few ticks,
// not the hours between.
TEST_F(GradePanel, TheCountdownTicksDownToSigningInAndStops) {
  // The seconds count from the previous tick, not from the opening.
  struct Tick {
    double seconds;
    const char* title;
  };
  // In the first case 2 * 3600 - 2 is 7198 seconds, or 01:59:58; after 1 and then 60 more seconds,
  // 61 are gone and the title reads 01:58:57. The second case crosses the hour, from 01:00:00 to
  // 00:59:59.
  struct Case {
    double waitSeconds;
    const char* firstTitle;
    std::vector<Tick> ticks;
    bool countingAtTheEnd;
  } cases[] = {
      {2 * 3600 - 2, "01:59:58后可签到", {{1, "01:59:57后可签到"}, {60, "01:58:57后可签到"}}, true},
      {3600 + 1, "01:00:01后可签到", {{1, "01:00:00后可签到"}, {1, "00:59:59后可签到"}, {59, "00:59:00后可签到"}}, true},
      {2, "00:00:02后可签到", {{1, "00:00:01后可签到"}, {1, "签到升级"}}, false},
  };
  for (const auto& c : cases) {
    // One sign-in is used and the wait is still running, the state that starts a countdown. Each
    // case overwrites the date of the one before.
    storeSignIns("7", 1, c.waitSeconds);
    auto panel = openPanel();
    EXPECT_EQ(panel->btnAsign()->title(), c.firstTitle);
    EXPECT_TRUE(panel->isCounting());
    for (const auto& tick : c.ticks) {
      h.advance(tick.seconds);
      EXPECT_EQ(panel->btnAsign()->title(), tick.title) << "from " << c.firstTitle;
    }
    // Only the last case gets to zero, where the button takes its normal title back and the
    // counting stops.
    EXPECT_EQ(panel->isCounting(), c.countingAtTheEnd) << "from " << c.firstTitle;
  }
}

TEST_F(GradePanel, ATapDuringTheCountdownOnlyCloses) {
  storeSignIns("7", 1, 600);
  auto panel = openPanel();
  h.tap(panel->btnAsign());
  h.advance(ShowHouseGradeView::kAnimationDuration);
  EXPECT_TRUE(kinds.empty());
  EXPECT_FALSE(panel->window());
  // Almost all of the 600 seconds are left, so the countdown ended because the popup closed.
  EXPECT_FALSE(panel->isCounting());
}

// Each button is tapped on a popup of its own, since a choice closes it. The closing animation is
// advanced once, after both taps, and no panel may be left then.
TEST_F(GradePanel, SigningInAndPayingHandTheKindToTheOpener) {
  houses->setSignInfo("7", signInfo(0, 100));
  h.tap(openPanel()->btnAsign());
  h.tap(openPanel()->btnBuy());
  h.advance(ShowHouseGradeView::kAnimationDuration);
  EXPECT_EQ(kinds, (std::vector<std::int64_t>{ShowHouseGradeView::kSignIn, ShowHouseGradeView::kCoinUpgrade}));
  EXPECT_EQ(panelsOnWindow(), 0u);
  const auto& events = services::Analytics::shared().events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "HouseSignClicked"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "HouseCoinBuyClicked"), 1);
}

// In both cases the title is the normal one, and only the grey picture shows beforehand that
// signing in is blocked: at level 10, or when the creator has already signed in 3 times. The tap
// gives the reason as a toast.
TEST_F(GradePanel, BlockedSignInsAreRefusedAndThePanelStays) {
  struct Case {
    foundation::Value info;
    const char* title;
    const char* toast;
  } cases[] = {
      {signInfo(0, 100, 10), "签到升级", ShowHouseGradeView::kLevelTooHighText},
      {[] {
         // signInfo() sets creator_sign_count to 1, so this case changes its own copy to 3.
         auto info = signInfo(0, 100);
         info["creator_sign_count"] = 3;
         return info;
       }(),
       "签到升级", ShowHouseGradeView::kNoSignInLeftText},
  };
  for (const auto& c : cases) {
    houses->setSignInfo("7", c.info);
    auto panel = openPanel();
    EXPECT_EQ(panel->btnAsign()->title(), c.title);
    auto grey = panel->btnAsign()->backgroundImage();
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->name(), "invitation_no");
    h.tap(panel->btnAsign());
    EXPECT_TRUE(h.overlays().showing(c.toast)) << c.toast;
    EXPECT_TRUE(panel->window()) << "the panel stays";
    h.advance(1);
  }
  EXPECT_TRUE(kinds.empty());
}

// The same 600 second wait with one sign-in starts a countdown; with three the count takes
// precedence and nothing ticks.
TEST_F(GradePanel, ThreeSignInsOnThisDeviceWaitForTomorrow) {
  storeSignIns("7", 3, 600);
  auto panel = openPanel();
  EXPECT_EQ(panel->btnAsign()->title(), ShowHouseGradeView::kDoneTodayTitle);
  EXPECT_FALSE(panel->isCounting());
}

// The houses differ, so a popup is replaced whichever house it was opened for.
TEST_F(GradePanel, OpeningTwiceLeavesOnePanel) {
  openPanel("7");
  auto second = openPanel("8");
  EXPECT_EQ(panelsOnWindow(), 1u);
  EXPECT_EQ(second->houseID(), "8");
}

// Without an answer the popup falls back to experience 0 of 1 and a price of 0, and the coin
// button still hands over its kind.
TEST_F(GradePanel, AFailedStateStillShowsAWorkingPanel) {
  houses->scriptNext(demo::HouseHandlers::kSignInfoPath, demo::ServerReply::raw("", 500));
  auto panel = openPanel();
  EXPECT_EQ(panel->labelExperience()->text(), "经验值：0/1");
  EXPECT_EQ(panel->btnBuy()->title(), "金币升级(0金币)");
  EXPECT_EQ(panel->labelCurrent()->frame().width(), 0);
  h.tap(panel->btnBuy());
  EXPECT_EQ(kinds, (std::vector<std::int64_t>{ShowHouseGradeView::kCoinUpgrade}));
}

}  // namespace
