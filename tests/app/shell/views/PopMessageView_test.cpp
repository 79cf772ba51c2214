/*
 * Checks a popup that is configured remotely and shown on activation when its rules allow it. Each
 * decision reads the configuration, the closing version, the login state and the time of the last
 * showing, and gives null when the popup is not due. A shown popup stamps that time, slides a card
 * in and waits for a tap. Tests store the configuration first, then decide, and advance the clock
 * for day limits and for the slide out.
 */
#include "app/shell/views/PopMessageView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell/models/UserModel.h"
#include "platform/base/date.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/remote_config.h"
#include "platform/testing/harness.h"
#include "platform/ui/window.h"

namespace {

class LaunchPopup : public ::testing::Test {
 protected:
  void configure(const std::string& json, const std::string& closeVersion = "9.9") {
    services::RemoteConfig::shared().set(PopMessageView::kConfigName, json);
    services::RemoteConfig::shared().set("CloseVersion", closeVersion);
  }
  // Runs one decision and lets pending work finish, so that the card is in place when the caller
  // looks at it. Links from a tap are collected in the fixture.
  std::shared_ptr<PopMessageView> decide() {
    auto pop = PopMessageView::PopViewClicked([this](const std::string& link) { links.push_back(link); });
    h.runUntilIdle();
    return pop;
  }
  // Counts by tag among the window's direct subviews, so a popup left behind by an earlier
  // decision is found too.
  int popupsOnWindow() {
    int count = 0;
    for (const auto& view : h.window().subviews()) count += view->tag() == PopMessageView::kPopTag ? 1 : 0;
    return count;
  }

  testkit::Harness h;
  std::vector<std::string> links;
};

TEST_F(LaunchPopup, DueRuleSwitchVersionLoginAndDays) {
  struct Case {
    const char* json;
    const char* closeVersion;
    bool loggedIn;
    bool shown;
  };
  const Case cases[] = {
      {R"({"isopen":1,"day":0,"imgUrl":"http://img/p.png"})", "9.9", false, true},
      {R"({"isopen":0,"day":0})", "9.9", false, false},
      {"not json", "9.9", false, false},
      {"", "9.9", true, false},
      // Without "CloseVersion" the running version is taken: never shown.
      {R"({"isopen":1,"day":0})", "", false, false},
      {R"({"isopen":1,"day":0,"isNeedLogin":1})", "9.9", false, false},
      {R"({"isopen":1,"day":0,"isNeedLogin":1})", "9.9", true, true},
  };
  for (const auto& c : cases) {
    // The stamp and the login state are stored outside the popup, so each case sets both anew.
    foundation::UserDefaults::standard().remove(PopMessageView::kLastShownKey);
    UserModel::SaveLogIN(c.loggedIn);
    configure(c.json, c.closeVersion);
    EXPECT_EQ(decide() != nullptr, c.shown) << c.json << " / " << c.closeVersion;
    PopMessageView::RemovePopView();
  }
}

TEST_F(LaunchPopup, ShowsAgainOnlyAfterItsDaysAndKeepsOneOnScreen) {
  configure(R"({"isopen":1,"day":2})");
  ASSERT_NE(decide(), nullptr);
  EXPECT_EQ(decide(), nullptr);  // stamped just now
  EXPECT_EQ(popupsOnWindow(), 0);  // deciding removes the old one first
  // Two days are 172800 seconds; one more puts the clock past the limit.
  h.advance(2 * 86400 + 1);
  ASSERT_NE(decide(), nullptr);

  configure(R"({"isopen":1,"day":0})");
  h.advance(1);
  // The result is ignored on purpose: this popup stays on the window so that the next decision has
  // one to replace.
  decide();
  h.advance(1);
  ASSERT_NE(decide(), nullptr);  // day 0: at every activation
  EXPECT_EQ(popupsOnWindow(), 1);
}

TEST_F(LaunchPopup, CardDropsInAndEveryTapRunsTheSameExit) {
  configure(R"({"isopen":1,"day":0,"tourl":"http://x/y","vctype":0})");
  auto pop = decide();
  ASSERT_NE(pop, nullptr);
  // The card is 290 high, so at -290 it lies just above the window. Margins of 15 on a width of
  // 320 leave 290.
  EXPECT_EQ(pop->hiddenFrame(), (ui::Rect{15, -290, 290, 290}));
  EXPECT_EQ(pop->viewBottom()->frame(), (ui::Rect{15, PopMessageView::kCardTop, 290, 290}));
  EXPECT_EQ(pop->buttonClose()->frame(), (ui::Rect{240, 0, 40, 40}));
  EXPECT_TRUE(foundation::UserDefaults::standard().dateFor(PopMessageView::kLastShownKey).has_value());

  pop->buttonBg()->sendActions(ui::ControlEvent::TouchUpInside);
  // The link is handed over at the tap, before the clock moves and the card has slid out.
  EXPECT_EQ(links, (std::vector<std::string>{"http://x/y"}));
  // The frame takes its end value as soon as the slide starts, so the frame does not show that the
  // popup is gone; the window count does.
  EXPECT_EQ(pop->viewBottom()->frame(), pop->hiddenFrame());
  EXPECT_EQ(popupsOnWindow(), 1);  // until the slide ends
  h.advance(PopMessageView::kSlideDuration);
  EXPECT_EQ(popupsOnWindow(), 0);

  auto again = decide();
  again->buttonClose()->sendActions(ui::ControlEvent::TouchUpInside);
  h.advance(PopMessageView::kSlideDuration);
  EXPECT_EQ(popupsOnWindow(), 0);
  EXPECT_EQ(links.size(), 1u);  // only the picture hands over its link
}

// With vctype 1 and no login saved here, the tap closes the popup but keeps the link back. The
// same tap with vctype 0 hands it over.
TEST_F(LaunchPopup, PaidPageTapOnTheLoginScreenOnlyCloses) {
  configure(R"({"isopen":1,"day":0,"tourl":"http://x/y","vctype":1})");
  auto pop = decide();
  pop->buttonBg()->sendActions(ui::ControlEvent::TouchUpInside);
  h.advance(PopMessageView::kSlideDuration);
  EXPECT_TRUE(links.empty());
  EXPECT_EQ(popupsOnWindow(), 0);
}

}  // namespace
