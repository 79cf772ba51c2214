/*
 * Checks the price screen: which rows are marked and open for a given charm, what a chosen row or
 * a flipped switch sends, and what follows a success or a refusal. open() stores the user's values
 * in the shared user model before it creates the screen, then pushes it over a plain screen so
 * that there is something to go back to. A successful change of either setting asks for the user
 * info again through a notification. A new price also closes the screen, while the switch leaves
 * it open.
 */
#include "app/calls/PrivilegeVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/calls/PrivilegeCell.h"
#include "app/shell/AppGeneral.h"
#include "calls_fixture.h"
#include "platform/foundation/class_registry.h"

namespace {

// The price settings pushed over a list screen, for a user of the given charm, price and
// anti-harassment state. The price list is the app's own: entry N is "5N金币" up to 25.
class PriceSettings : public CallScreens {
 protected:
  // The screen is created by its class name and pushed with animation, so the transition must run
  // out before the rows are read or tapped.
  std::shared_ptr<PrivilegeVC> open(double charm, double price, double harass = 0) {
    auto user = UserModel::sharedInstance();
    user->setCharmLevel(charm);
    user->setChatCoin(price);
    user->setHarass(harass);
    stack = h.showInNavigation(foundation::make<BaseViewController>());
    auto screen = foundation::ClassRegistry::create<PrivilegeVC>("PrivilegeVC");
    stack->pushViewController(screen, true);
    h.advance(ui::NavigationController::kTransitionDuration);
    h.runUntilIdle();
    return screen;
  }
  // The list has one row to a section, so the price index is the section number. Null comes back
  // for a cell of another class.
  std::shared_ptr<PrivilegeCell> row(const PrivilegeVC& screen, int section) {
    return std::dynamic_pointer_cast<PrivilegeCell>(h.cell(screen.tableView(), {section, 0}));
  }
  // A missing row or picture becomes "?", so the comparison fails with a readable list instead of
  // a null access.
  std::vector<std::string> marks(const PrivilegeVC& screen, int rows) {
    std::vector<std::string> found;
    for (int section = 0; section < rows; ++section) {
      auto cell = row(screen, section);
      auto image = cell ? cell->btnRight()->image(ui::ControlState::Normal) : nullptr;
      found.push_back(image ? image->name() : "?");
    }
    return found;
  }
};

TEST_F(PriceSettings, ShowsThePriceListWithTheNotice) {
  auto screen = open(0, 0);
  EXPECT_EQ(screen->labelTitle()->text(), "收费设置");
  // The tests below read rows 0 to 5, so a shorter list has to stop here.
  ASSERT_GE(screen->priceList().size(), 6u);
  EXPECT_EQ(screen->tableView()->numberOfSections(), static_cast<int>(screen->priceList().size()));
  EXPECT_EQ(row(*screen, 4)->labelCoin()->text(), "20金币");
  ASSERT_TRUE(screen->labelNotice()->attributedText());
  const auto& notice = *screen->labelNotice()->attributedText();
  EXPECT_EQ(notice.text(), "根据魅力等级设置收费后，异性 与您通话时将扣除对方金币，您将获得积分!");
  // Each of the 12 characters up to and including the comma takes three bytes in UTF-8, so 36 / 3
  // = 12 is the index of the first character after it, where the red begins.
  const size_t red = std::string("根据魅力等级设置收费后，").size() / 3;
  EXPECT_EQ(notice.attributesAt(red).color, ui::Color::red());
  EXPECT_FALSE(notice.attributesAt(0).color.has_value());
}

struct MarkCase {
  double charm;
  double price;
  std::vector<std::string> marks;  // of rows 0 to 5
};

// Row N opens at charm N, and a fraction does not round up: 2.9 opens rows 0 to 2. The own price
// marks row price / 5 with nike01, the other open rows carry nike02 and the locked ones wwww.
TEST_F(PriceSettings, RowsAreMarkedByCharmAndTheOwnPrice) {
  const std::vector<MarkCase> cases = {
      {0, 0, {"nike01", "wwww", "wwww", "wwww", "wwww", "wwww"}},
      {2.9, 5, {"nike02", "nike01", "nike02", "wwww", "wwww", "wwww"}},
      // The own price is marked even where the charm no longer reaches.
      {1, 20, {"nike02", "nike02", "wwww", "wwww", "nike01", "wwww"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charm);
    auto screen = open(c.charm, c.price);
    EXPECT_EQ(marks(*screen, 6), c.marks);
    // The charm is below 3 in these cases, so row 3 is expected in the grey of a locked row.
    EXPECT_EQ(row(*screen, 3)->backgroundColor(), c.charm >= 3 ? ui::Color::white() : ui::Color::hex("f2f2f2"));
    EXPECT_EQ(row(*screen, 0)->backgroundColor(), ui::Color::white());
  }
}

// Row 3 needs charm 3, and 2.9 is not enough: the user gets the message and no request leaves the
// app.
TEST_F(PriceSettings, ALockedRowAnswersThatTheLevelIsTooLow) {
  auto screen = open(2.9, 0);
  h.select(screen->tableView(), {3, 0});
  EXPECT_TRUE(h.overlays().showing(PrivilegeVC::kLevelTooLow));
  EXPECT_TRUE(server.sent(PrivilegeVC::kSetPricePath).empty());
}

// Row 2 stands for 10 coins and row 1 for 5; the number is sent without the unit that the row
// shows. The refusal comes first, which proves that the same screen can still send another choice.
TEST_F(PriceSettings, AChosenPriceIsSentAsANumberAndTheScreenLeavesAfterASuccess) {
  auto screen = open(2.9, 0);
  h.select(screen->tableView(), {2, 0});
  auto& refused = server.expect(PrivilegeVC::kSetPricePath);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused.param("coin_count"), "10");
  refused.reply({{"result", 0}, {"msg", "设置失败"}});
  h.runUntilIdle();
  // Gives a wrongly planned leave a second to show itself.
  h.advance(1);
  EXPECT_EQ(stack->topViewController(), screen) << "a refusal keeps the screen";
  EXPECT_TRUE(h.notifications().names(kNotificationGetUserInfo).empty());

  h.select(screen->tableView(), {1, 0});
  auto& request = server.expect(PrivilegeVC::kSetPricePath);
  ASSERT_TRUE(request);
  EXPECT_EQ(request.param("coin_count"), "5");
  request.reply({{"result", 1}});
  h.runUntilIdle();
  EXPECT_TRUE(h.overlays().showing(PrivilegeVC::kDone));
  EXPECT_EQ(h.notifications().names(kNotificationGetUserInfo).size(), 1u);
  // Two waits: the pause in which the message can be read, then the transition back.
  h.advance(PrivilegeVC::kLeaveDelay);
  h.advance(ui::NavigationController::kTransitionDuration);
  h.runUntilIdle();
  EXPECT_NE(stack->topViewController(), screen);
}

// The switch is not turned back after a refusal: it stays off although the server did not take the
// 0, and the next flip therefore sends 1.
TEST_F(PriceSettings, TheSwitchSendsItsNewStateAndKeepsItWhenRefused) {
  auto screen = open(0, 0, 1);
  ASSERT_TRUE(screen->switchHarass()->isOn());
  screen->switchHarass()->simulateFlip();
  auto& off = server.expect(PrivilegeVC::kSetHarassPath);
  ASSERT_TRUE(off);
  EXPECT_EQ(off.param("harass"), "0");
  off.reply({{"result", 0}, {"msg", "稍后再试"}});
  h.runUntilIdle();
  EXPECT_FALSE(screen->switchHarass()->isOn());
  EXPECT_TRUE(h.notifications().names(kNotificationGetUserInfo).empty());

  screen->switchHarass()->simulateFlip();
  auto& on = server.expect(PrivilegeVC::kSetHarassPath);
  ASSERT_TRUE(on);
  EXPECT_EQ(on.param("harass"), "1");
  on.reply({{"result", 1}});
  h.runUntilIdle();
  EXPECT_TRUE(h.overlays().showing(PrivilegeVC::kDone));
  EXPECT_EQ(h.notifications().names(kNotificationGetUserInfo).size(), 1u);
  h.advance(1);
  EXPECT_EQ(stack->topViewController(), screen) << "the screen stays";
}

}  // namespace
