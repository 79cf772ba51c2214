/*
 * Checks the wallet screen: signed coin amounts in the rows, the balance above them, paging,
 * failed loads and the way to the coin store. Opening the screen loads page one, so the records or
 * a scripted reply must be set before openWallet. Later loads are started by a pull or by the user
 * info notification, each followed by settle. One test loads a DetailCell from its layout without
 * the wallet, to see how the cell treats the record types it is given.
 */
#include "app/economy/WalletVC.h"

#include <gtest/gtest.h>

#include "app/account/login/LoginViewController.h"
#include "app/economy/CoinModel.h"
#include "app/economy/CoinStoreVC.h"
#include "app/economy/DetailCell.h"
#include "app/economy/RecordItems.h"
#include "platform/services/analytics.h"
#include "platform/ui/nib.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

using demo::EconomyHandlers;
using demo::ServerReply;
using foundation::Value;

// Coins and time are Values, not numbers and strings, so that a test can send a fraction or a time
// given as a number.
Value record(const std::string& title, const Value& coins, const Value& time = "2016-03-01 09:00:00") {
  return Value{{"title", title}, {"time", time}, {"coin_count", coins}};
}

class Wallet : public EconomyScreens {
 protected:
  std::shared_ptr<WalletVC> openWallet() {
    logIn();
    screen = open(foundation::make<WalletVC>());
    return screen;
  }

  std::shared_ptr<DetailCell> row(int section) {
    return std::dynamic_pointer_cast<DetailCell>(h.cell(screen->tableView(), {section, 0}));
  }

  std::string balance() { return screen->labelCode()->text(); }

  std::shared_ptr<WalletVC> screen;
};

// Amounts are cut towards zero, so -2.5 reads "-2" and the balance 120.7 reads "120". The sign is
// chosen from the amount before the cut: 0.9 gives "+0", while a true 0 has no sign.
TEST_F(Wallet, RowsShowTheSignedWholeCoinsAndTheHeaderTheBalance) {
  economy->setCoinRecords({record("收到礼物", 5), record("视频聊天", -3), record("系统", 0), record("红包", 0.9),
                           record("扣除", -2.5), record("数字时间", 1, 1456797600)},
                          120.7);
  openWallet();
  EXPECT_EQ(balance(), "120");
  const char* expected[] = {"+5", "-3", "0", "+0", "-2"};
  // The sixth record isn't compared here; it is there for its numeric time, checked below.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    auto cell = row(i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelMoney()->text(), expected[i]);
  }
  EXPECT_EQ(row(0)->labelTitle()->text(), "收到礼物");
  EXPECT_EQ(row(5)->labelTime()->text(), "1456797600") << "a number sent as the time reads as its text";
  EXPECT_EQ(screen->tableView()->rectForRow({0, 0}).height(), DetailCell::kRowHeight);
  EXPECT_FALSE(h.exists(testkit::byText(WalletVC::kEmptyText)));
  EXPECT_EQ(services::Analytics::shared().events(), (std::vector<std::string>{"CoinClicked"}));
}

TEST_F(Wallet, VipPeriodsShowTheirStateAndTheOneInUseIsRed) {
  struct Case {
    int state;
    const char* text;
    bool red;
  };
  const ui::Color grey = ui::Color::hex("b6b6b6");
  // State 5 is none of the known ones: the text stays empty and the colours are those of a period
  // not in use.
  for (const Case c : {Case{0, "未使用", false}, Case{1, "正在使用", true}, Case{2, "已过期", false}, Case{5, "", false}}) {
    SCOPED_TRACE(c.state);
    auto cell = std::dynamic_pointer_cast<DetailCell>(ui::Nib::load(DetailCell::kLayoutName).front());
    auto period = PurchaseRecordItems::modelObjectWithDictionary(
        {{"title", "月度VIP"}, {"state", c.state}, {"start_time", "2016-03-01"}, {"end_time", "2016-04-01"}});
    cell->setDetailModle(*period);
    EXPECT_EQ(cell->labelMoney()->text(), c.text);
    EXPECT_EQ(cell->labelTime()->text(), "2016-03-01至2016-04-01");
    EXPECT_EQ(cell->labelTitle()->textColor(), c.red ? ui::Color::red() : ui::Color::hex("3c3f41"));
    EXPECT_EQ(cell->labelTime()->textColor(), c.red ? ui::Color::red() : grey);
    EXPECT_EQ(cell->labelMoney()->textColor(), c.red ? ui::Color::red() : grey);
  }
  auto cell = std::dynamic_pointer_cast<DetailCell>(ui::Nib::load(DetailCell::kLayoutName).front());
  cell->setDetailModle(*IntergalItems::modelObjectWithDictionary({{"title", "提现"}, {"coin_count", -600}}));
  EXPECT_EQ(cell->labelMoney()->text(), "-600");
  EXPECT_EQ(cell->labelMoney()->textColor(), ui::Color::red()) << "points amounts are red";
  // The same cell is filled again with a type it has no display for, so the text of the points
  // record before it must remain.
  cell->setDetailModle(*CoinModel::modelObjectWithDictionary({}));
  EXPECT_EQ(cell->labelMoney()->text(), "-600") << "another record leaves the row";
}

TEST_F(Wallet, ALostConnectionKeepsWhatWasShownAndSaysNothing) {
  economy->setCoinRecords({record("收到礼物", 5)}, 120);
  openWallet();
  ASSERT_EQ(balance(), "120");
  economy->scriptNext(EconomyHandlers::kCoinRecordPath, ServerReply::raw("", 502));
  // Forgets what was shown while opening, so that the toast check covers the pull-down alone.
  h.overlays().clear();
  h.pullDown(screen->tableView());
  settle();
  EXPECT_EQ(balance(), "120");
  EXPECT_EQ(screen->muArrayData().size(), 1u);
  EXPECT_FALSE(h.overlays().everShowed("网络不给力")) << "no toast of the wallet's own";
  // The indicator has to end on a failure too, or the list would stay in its refreshing state.
  EXPECT_FALSE(screen->tableView()->refresh().isHeaderRefreshing());
}

// With no earlier balance to keep, the header must not show "0", which a user would read as having
// no coins.
TEST_F(Wallet, AFailedFirstLoadNeverReadsAsABalanceOfZero) {
  economy->scriptNext(EconomyHandlers::kCoinRecordPath, ServerReply::raw("", 502));
  openWallet();
  EXPECT_NE(balance(), "0");
  EXPECT_FALSE(h.overlays().everShowed("网络不给力"));
}

TEST_F(Wallet, AnEmptyPageOneShowsTheEmptyStateUntilRecordsCome) {
  economy->setCoinRecords({}, 0);
  openWallet();
  EXPECT_EQ(balance(), "0");
  EXPECT_TRUE(h.exists(testkit::byText(WalletVC::kEmptyText)));
  economy->scriptNext(EconomyHandlers::kCoinRecordPath,
                      ServerReply::json({{"result", 1}, {"coin_list", record("一条", 1)}, {"my_coin_count", 1}}));
  // The notification makes the wallet load page one again, so it picks up the scripted reply
  // without a pull.
  foundation::NotificationCenter::defaultCenter().post(kNotificationGetUserInfo);
  settle();
  EXPECT_EQ(screen->muArrayData().size(), 1u) << "a single object is one record";
  EXPECT_FALSE(h.exists(testkit::byText(WalletVC::kEmptyText)));
  // A footer 50 high takes the place of the empty state once there are rows.
  EXPECT_EQ(screen->tableView()->tableFooterView()->frame().height(), 50);
}

// A page holds ten records, so fifteen arrive as ten and then five. The pull-down drops back to
// the first ten and asks for page 1, not for the page after the last one.
TEST_F(Wallet, PagesAppendAndAPullDownStartsAgain) {
  std::vector<Value> records;
  for (int i = 1; i <= 15; ++i) records.push_back(record("第" + std::to_string(i) + "条", i));
  economy->setCoinRecords(records, 15);
  openWallet();
  EXPECT_EQ(screen->muArrayData().size(), 10u);
  h.pullUp(screen->tableView());
  settle();
  EXPECT_EQ(screen->muArrayData().size(), 15u);
  h.pullDown(screen->tableView());
  settle();
  EXPECT_EQ(screen->muArrayData().size(), 10u);
  EXPECT_EQ(received(EconomyHandlers::kCoinRecordPath).back().param("page"), "1");
}

TEST_F(Wallet, RechargeOpensTheCoinStore) {
  openWallet();
  h.tap(h.find(testkit::byText(WalletVC::kRechargeTitle)));
  auto store = pushed();
  ASSERT_TRUE(std::dynamic_pointer_cast<CoinStoreVC>(store));
  EXPECT_TRUE(store->hidesBottomBarWhenPushed());
  // The first event comes from opening the wallet and the second from the tap, in that order.
  EXPECT_EQ(services::Analytics::shared().events(), (std::vector<std::string>{"CoinClicked", "CoinInClicked"}));
}

}  // namespace
