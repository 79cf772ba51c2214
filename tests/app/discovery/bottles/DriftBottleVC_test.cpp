/*
 * Drives the sea screen through its real buttons against a demo server and checks what it shows,
 * opens and sends. A test stocks the server with bottles, prices and coins, opens the sea and taps
 * catch, then reads the alert, toast or top screen and the recorded requests. Where the server's
 * own rules would not give the wanted reply, one is scripted just before the tap that uses it up.
 * The confirmation given on one catch stays with the screen, so the order of catches within a test
 * matters.
 */
#include "app/discovery/bottles/DriftBottleVC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/discovery/bottles/MyDriftBottleListVC.h"
#include "app/discovery/bottles/ScoopVC.h"
#include "app/discovery/bottles/ThrowBottleVC.h"
#include "app/economy/CoinStoreVC.h"
#include "platform/services/analytics.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_bar.h"
#include "tests/app/discovery/bottle_fixture.h"

namespace {

using demo::ServerReply;

class SeaScreen : public BottleScreens {
 protected:
  // Collects the confirm parameter of each catch request in the order received, so one comparison
  // checks both the number of requests and which of them were confirmed.
  std::vector<std::string> sentConfirms() const {
    std::vector<std::string> confirms;
    for (const auto& request : received(Bottles::kCatchPath)) confirms.push_back(request.param("confirm"));
    return confirms;
  }
};

TEST_F(SeaScreen, TheSeaShowsTheBottleAndThreeEvenlySpacedButtonsOverASeeThroughBar) {
  ASSERT_TRUE(openSea());
  EXPECT_EQ(sea->labelTitle()->text(), "漂流瓶");
  EXPECT_EQ(stack()->navigationBar().backgroundImage()->name(), "alpha_0");
  EXPECT_FALSE(sea->viewNav());
  // The picture keeps a 375 by 344 shape at the screen's width: 320 * 344 / 375 is about 293.5
  // high. It is centred in 568 and raised by 20, so its top is near 117.2.
  const double bottleHeight = 320.0 * 344 / 375;
  expectFrame(sea->imgBottle()->frame(), {0, (568 - bottleHeight) / 2 - 20, 320, bottleHeight});
  EXPECT_EQ(sea->viewBottom()->frame(), (ui::Rect{0, 458, 320, 70}));
  const char* pictures[] = {"throw_out", "salvage", "bottle"};
  for (int i = 0; i < 3; ++i) {
    auto button = std::dynamic_pointer_cast<ui::Button>(seaButton(i));
    ASSERT_TRUE(button);
    // Left edges fall at 28, 124 and 220. With 72-point buttons that leaves gaps of 24, and the
    // last one ends at 292, 28 short of the right edge.
    EXPECT_EQ(button->frame(), (ui::Rect{28 + i * 96.0, 0, 72, 71})) << i;
    EXPECT_EQ(button->backgroundImage(ui::ControlState::Normal)->name(), pictures[i]);
  }
  h.back();
  settleTransition();
  // The see-through bar belongs to the sea alone, so leaving has to put the ordinary background
  // back for the screen below.
  EXPECT_EQ(stack()->navigationBar().backgroundImage()->name(), "nav_head.png");
}

TEST_F(SeaScreen, ThrowAndMyBottlesOpenTheirScreensWithoutAskingAndCountTheThrow) {
  ASSERT_TRUE(openSea());
  h.tap(seaButton(0));
  settleTransition();
  EXPECT_TRUE(topAs<ThrowBottleVC>());
  const auto& events = services::Analytics::shared().events();
  EXPECT_EQ(std::count(events.begin(), events.end(), "ThrowDriftClicked"), 1);
  h.back();
  settleTransition();
  h.tap(seaButton(2));
  settleTransition();
  EXPECT_TRUE(topAs<MyDriftBottleListVC>());
  EXPECT_TRUE(received(Bottles::kCatchPath).empty());
  EXPECT_TRUE(received(Bottles::kThrowPath).empty());
}

TEST_F(SeaScreen, AConfirmedCatchOpensTheBottleAndEveryLaterCatchGoesOutConfirmed) {
  bottles->setPrices(10, 0);
  bottles->setCoins(100);
  // The first bottle thrown is the one expected from the catch, so its id is kept for the
  // comparison further down.
  const int first = bottles->throwIntoSea("7", "你好，陌生人");
  bottles->throwIntoSea("8", "今天天气不错");
  ASSERT_TRUE(openSea());
  catchBottle();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().title(), "提示");
  EXPECT_EQ(h.alert().message(), "捞一次瓶子需要花费10金币，确定要捞吗？");
  h.alert().click("取消");
  EXPECT_EQ(sea->confirm(), 0) << "cancelling confirms nothing";
  catchBottle();
  ASSERT_TRUE(h.alertShowing());
  h.alert().click("确定");
  settle();
  settleTransition();
  auto scoop = topAs<ScoopVC>();
  ASSERT_TRUE(scoop);
  EXPECT_EQ(scoop->bottleMD()->internalBaseClassIdentifier(), std::to_string(first));
  EXPECT_EQ(scoop->bottleMD()->senderId(), "7") << "a numeric sender id reads as text";
  // One paid catch takes 10 from 100. The earlier unconfirmed requests cost nothing, or the
  // balance would be lower.
  EXPECT_EQ(bottles->coins(), 90);

  h.back();
  settleTransition();
  catchBottle();
  EXPECT_FALSE(h.alertShowing()) << "confirmed once, asked no more";
  EXPECT_TRUE(topAs<ScoopVC>());
  // The two zeros are the catches that raised the alert. The first 1 is the resend after agreeing
  // and the second is the later catch, which goes out confirmed from the start.
  EXPECT_EQ(sentConfirms(), (std::vector<std::string>{"0", "0", "1", "1"}));
}

TEST_F(SeaScreen, ALaterConfirmationNamesItsOwnPriceAndAFractionalResultCounts) {
  ASSERT_TRUE(openSea());
  // The result is sent as 232.0 here and as plain 232 below; both must lead to the confirmation
  // alert.
  bottles->scriptNext(Bottles::kCatchPath, ServerReply::json({{"result", 232.0}, {"msg", "花费10金币"}}));
  catchBottle();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "花费10金币");
  h.alert().click("取消");
  bottles->scriptNext(Bottles::kCatchPath, ServerReply::json({{"result", 232}, {"msg", "花费20金币"}}));
  catchBottle();
  // The second alert has to carry the new message; one kept from the first answer would still name
  // 10 coins.
  EXPECT_EQ(h.alert().message(), "花费20金币");
  EXPECT_EQ(h.alert().view().title(), "提示");
  h.alert().click("取消");
}

TEST_F(SeaScreen, AnEmptySeaToastsAndOpensNothing) {
  ASSERT_TRUE(openSea());
  catchBottle();
  EXPECT_TRUE(h.overlays().showing(DriftBottleVC::kNothingCaught));
  EXPECT_EQ(top(), sea);
  h.advance(0.4);
  EXPECT_FALSE(h.overlays().showing(DriftBottleVC::kNothingCaught));
}

TEST_F(SeaScreen, ShortCoinsOfferTheStoreAndALaterConfirmationIsBuiltAnew) {
  // Catching costs 10 and no coins are given, so agreeing to the price leads to the shortage
  // answer.
  bottles->setPrices(10, 0);
  bottles->throwIntoSea("7", "瓶子");
  ASSERT_TRUE(openSea());
  catchBottle();
  h.alert().click("确定");
  settle();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().title(), "");
  EXPECT_EQ(h.alert().message(), "当前金币不足,快去购买金币吧");
  EXPECT_FALSE(sea->alertMsg()) << "the confirmation alert is dropped";
  h.alert().click("取消");
  EXPECT_EQ(top(), sea);

  bottles->scriptNext(Bottles::kCatchPath, ServerReply::json({{"result", 232}, {"msg", "新的价格"}}));
  catchBottle();
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().message(), "新的价格");
  h.alert().click("取消");

  // The price was agreed to earlier in this test, so this unscripted catch meets the shortage at
  // once and the alert already has the store button.
  catchBottle();
  ASSERT_TRUE(h.alertShowing());
  h.alert().click("去购买");
  settleTransition();
  EXPECT_TRUE(topAs<CoinStoreVC>());
}

TEST_F(SeaScreen, ACoinShortageThatArrivesWhileTheConfirmationShowsClosesIt) {
  bottles->setPrices(10, 0);
  bottles->throwIntoSea("7", "瓶子");
  ASSERT_TRUE(openSea());
  catchBottle();
  auto confirmation = sea->alertMsg();
  ASSERT_TRUE(confirmation && confirmation->isVisible());
  // The answer to a second tap on catch comes in while the confirmation is still up.
  bottles->scriptNext(Bottles::kCatchPath, ServerReply::json({{"result", 212}}));
  catchBottle();
  EXPECT_FALSE(confirmation->isVisible()) << "no confirmation left up whose button no longer acts";
  // Exactly one alert may remain: the coin alert takes the confirmation's place and is not stacked
  // over it.
  ASSERT_EQ(ui::AlertView::visibleAlerts().size(), 1u);
  EXPECT_EQ(h.alert().message(), "当前金币不足,快去购买金币吧");
}

TEST_F(SeaScreen, OtherResultsAndFailuresShowNothing) {
  ASSERT_TRUE(openSea());
  bottles->scriptNext(Bottles::kCatchPath, ServerReply::json({{"result", 0}, {"msg", "今天捞够了"}}));
  catchBottle();
  // An empty body with status 500 stands for a failed request, as opposed to the refusal above,
  // which is a well-formed answer with a message.
  bottles->scriptNext(Bottles::kCatchPath, ServerReply::raw("", 500));
  catchBottle();
  EXPECT_FALSE(h.alertShowing());
  EXPECT_FALSE(h.overlays().everShowed("今天捞够了")) << "a quiet path";
  EXPECT_EQ(sea->bottleMD()->result(), 0);
  EXPECT_EQ(top(), sea);
}

}  // namespace
