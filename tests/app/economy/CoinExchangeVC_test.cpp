/*
 * Checks the points exchange screen: which tiles it offers, how they are laid out and which page
 * each one opens. The cash tiles depend on the user's sex, on the isOpen flag in a JSON text from
 * the remote config and on the CloseVersion entry; the VIP tile is there in all the cases tested.
 * The user and the config are therefore set before the screen is built, and a tile is then found
 * by a tag made from its position.
 */
#include "app/economy/CoinExchangeVC.h"

#include <gtest/gtest.h>

#include "app/economy/ExperienceVC.h"
#include "app/economy/GetMoneyVC.h"
#include "app/economy/VipDetaildVC.h"
#include "app/shell/screens/WebviewDetailsVC.h"
#include "platform/foundation/bundle.h"
#include "platform/services/remote_config.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

std::string runningVersion() { return foundation::Bundle::main().shortVersion(); }

class PointsExchange : public EconomyScreens {
 protected:
  // logIn sets the balance of 3000 points but takes no sex, so that is set on the shared user and
  // stored again. The default closeVersion is one that leaves the cash tiles open.
  std::shared_ptr<CoinExchangeVC> openExchange(double sex, const std::string& exchangeJson,
                                               const std::string& closeVersion = "0.9") {
    logIn(3000);
    auto user = UserModel::sharedInstance();
    user->setSex(sex);
    UserModel::reloadWithModel(*user);
    services::RemoteConfig::shared().set(CoinExchangeVC::kConfigKey, exchangeJson);
    services::RemoteConfig::shared().set("CloseVersion", closeVersion);
    screen = open(foundation::make<CoinExchangeVC>());
    return screen;
  }

  std::vector<std::string> captions() {
    std::vector<std::string> found;
    for (const auto& tile : screen->tiles()) found.emplace_back(tile.caption);
    return found;
  }

  // The tag counts positions on the screen, not kinds of tile: VIP is at 5 behind the five cash
  // tiles and at 0 when it stands alone.
  void tapTile(int index) {
    auto button = h.find<ui::Button>(testkit::byTag(CoinExchangeVC::kTileTagBase + index));
    ASSERT_TRUE(button);
    h.tap(button);
  }

  std::shared_ptr<CoinExchangeVC> screen;
};

const std::vector<std::string> kAllCaptions{"600 积分", "1000 积分", "2000 积分", "4000 积分", "10000 积分", "VIP"};

TEST_F(PointsExchange, WhoGetsTheCashTiles) {
  struct Case {
    double sex;
    std::string json;
    std::string closeVersion;
    bool cash;
  };
  // The first two cases open the cash tiles, with isOpen as a number and as a text. Each later
  // case breaks one condition: sex 1, a CloseVersion equal to the running version, the flag at 0,
  // and a config that is empty, unreadable or an array instead of a dictionary. A config that
  // cannot be read counts as closed.
  const std::vector<Case> cases{
      {2, R"({"isOpen":1})", "0.9", true},
      {0, R"({"isOpen":"1"})", "0.9", true},
      {1, R"({"isOpen":1})", "0.9", false},
      {2, R"({"isOpen":1})", runningVersion(), false},
      {2, R"({"isOpen":0})", "0.9", false},
      {2, "", "0.9", false},
      {2, "{not json", "0.9", false},
      {2, "[1]", "0.9", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json + " sex " + std::to_string(c.sex) + " closed " + c.closeVersion);
    openExchange(c.sex, c.json, c.closeVersion);
    EXPECT_EQ(captions(), c.cash ? kAllCaptions : std::vector<std::string>{"VIP"});
    EXPECT_EQ(screen->cashTilesOpen(), c.cash);
  }
}

TEST_F(PointsExchange, SixTilesMakeThreeRowsOfTwo) {
  openExchange(2, R"({"isOpen":1})");
  EXPECT_TRUE(h.exists(testkit::byText("积分兑换")));
  EXPECT_EQ(screen->labelCoin()->text(), "3000");
  const auto& scroll = screen->scroView();
  EXPECT_EQ(scroll->frame(), (ui::Rect{0, 134, 320, 568 - 134}));
  const double w = (320 - 50) * 0.5;
  // With w = 135 the button is 115 wide and 115 * 0.596875 = 68.640625 high. The other 50 points
  // of the tile are 10 above the button and 40 below it, 118.640625 in all.
  const double tileHeight = (w - 20) * 0.596875 + 50;
  // This is the sixth tile, in the right column of the third row, so it starts at x = 170 and,
  // after two tiles with their 10-point gaps, at y = 257.28125.
  auto last = h.find<ui::Button>(testkit::byTag(105));
  ASSERT_TRUE(last);
  const ui::Rect tile = last->superview()->frame();
  EXPECT_DOUBLE_EQ(tile.x(), w + 20 + 15);
  EXPECT_DOUBLE_EQ(tile.y(), (tileHeight + 10) * 2);
  EXPECT_EQ(last->frame(), (ui::Rect{10, 10, w - 20, tileHeight - 50}));
  // The tiles and the 15-point margin end at about 390.92, less than the 434 points of the frame,
  // so the frame's height is the one that counts here.
  EXPECT_DOUBLE_EQ(scroll->contentSize().height, std::max(568.0 - 134, (tileHeight + 10) * 2 + tileHeight + 15));
  EXPECT_TRUE(h.exists(testkit::byText("10000 积分")));
}

TEST_F(PointsExchange, TheThousandPointsTileOpensTheWithdrawalOfFiftyYuan) {
  openExchange(2, R"({"isOpen":1})");
  tapTile(1);
  auto withdrawal = std::dynamic_pointer_cast<GetMoneyVC>(pushed());
  ASSERT_TRUE(withdrawal);
  EXPECT_EQ(withdrawal->fieldMoney()->text(), "50元");
  EXPECT_EQ(withdrawal->labelMoney()->text(), "1000积分");
}

TEST_F(PointsExchange, TheVipTileOpensTheVipPageInExchangeMode) {
  for (bool cash : {true, false}) {
    SCOPED_TRACE(cash);
    openExchange(cash ? 2 : 1, R"({"isOpen":1})");
    tapTile(cash ? 5 : 0);
    auto vip = std::dynamic_pointer_cast<VipDetaildVC>(pushed());
    ASSERT_TRUE(vip);
    EXPECT_TRUE(vip->isExChange());
  }
}

TEST_F(PointsExchange, GuideAndDetailsOpenTheirPages) {
  openExchange(1, "");
  screen->btnRightClicked();
  auto guide = std::dynamic_pointer_cast<WebviewDetailsVC>(pushed());
  ASSERT_TRUE(guide);
  EXPECT_TRUE(guide->isNews());
  // Popping without animation puts the exchange screen back on top at once, ready for the next
  // tap.
  stack->popViewController(false);
  h.tap(h.find<ui::Button>(testkit::byText("积分明细")));
  EXPECT_TRUE(std::dynamic_pointer_cast<ExperienceVC>(pushed()));
}

TEST_F(PointsExchange, TheBalanceIsReadAgainOnComingBack) {
  openExchange(2, R"({"isOpen":1})");
  tapTile(0);
  ASSERT_TRUE(pushed());
  // The balance changes while the withdrawal page covers the screen, so the label can only go from
  // 3000 to 2400 if the screen reads the user again when it reappears.
  auto user = UserModel::sharedInstance();
  user->setMoneyIntegral(2400);
  UserModel::reloadWithModel(*user);
  stack->popViewController(false);
  h.runUntilIdle();
  EXPECT_EQ(screen->labelCoin()->text(), "2400");
}

}  // namespace
