/*
 * Runs the VIP page in both its modes, and the purchase records page reached from it, against the
 * loopback server's VIP handlers. A test logs in, may raise the local user's level with becomeVip,
 * and then calls openPage, which lays the page over a plain root screen. In exchange mode
 * tapPeriod brings up a confirmation, and only its confirm button sends a request; settle then
 * lets the answers arrive. The header follows the shared UserModel, so tests change that model or
 * the server's user and look at the header afterwards.
 */
#include "app/economy/VipDetaildVC.h"

#include <gtest/gtest.h>

#include "app/economy/CoinStoreVC.h"
#include "app/economy/DetailCell.h"
#include "app/economy/PurchaseRecordsVC.h"
#include "app/economy/VipCell.h"
#include "app/shell/views/cells/MoreListCell.h"
#include "demo/appserver/economy/VipHandlers.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/notification_center.h"
#include "tests/app/shell/economy_fixture.h"

namespace {

using demo::ServerReply;
using demo::VipHandlers;

class VipPage : public EconomyScreens {
 protected:
  void SetUp() override {
    EconomyScreens::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it is checked here before
    // loopback is used.
    if (HasFatalFailure()) return;
    vip = VipHandlers::install(*loopback);
    // The server's user has the id that logIn uses and starts without VIP, so a level seen later
    // on must come from an exchange.
    vip->setUser({{"user_id", "500"}, {"sex", 2}, {"vip_level", 0}});
  }

  // Call it after logIn, which loads a fresh user model of its own.
  static void becomeVip(double level, const std::string& endTime) {
    auto user = UserModel::sharedInstance();
    user->setVipLevel(level);
    user->setVipEndTime(endTime);
    UserModel::reloadWithModel(*user);
  }

  // The page over a root screen, so that its going back can be seen.
  std::shared_ptr<VipDetaildVC> openPage(bool exchange) {
    // open also sets stack, which the push below needs.
    open(foundation::make<BaseViewController>());
    page = foundation::make<VipDetaildVC>();
    // Set before the push, so that the page knows its mode when its table is first built.
    page->setIsExChange(exchange);
    stack->pushViewController(page, false);
    settle();
    return page;
  }

  // Taps the exchange button of a period row.
  void tapPeriod(int row) {
    auto cell = std::dynamic_pointer_cast<VipCell>(h.cell(page->tableView(), {1, row}));
    // This leaves only tapPeriod on a failure; the calling test goes on.
    ASSERT_TRUE(cell);
    h.tap(cell->btnRight());
  }

  // Both parts count: the header can be absent from the table, or be in place and hidden.
  bool headerShown() {
    return page->tableView()->tableHeaderView() == page->statusHeader() && !page->statusHeader()->isHidden();
  }

  std::shared_ptr<VipHandlers> vip;
  std::shared_ptr<VipDetaildVC> page;
};

// Row 2 is the six month period: its price is 1320 and its recharge type 41 + 2 = 43. The 5000
// points of the user cover the price.
TEST_F(VipPage, SixMonthsConfirmsItsPriceAndSendsItsRechargeType) {
  logIn(5000);
  openPage(true);
  ASSERT_EQ(page->tableView()->numberOfSections(), 2);
  ASSERT_EQ(page->tableView()->numberOfRows(1), 4);
  tapPeriod(2);
  ASSERT_TRUE(h.alertShowing());
  EXPECT_EQ(h.alert().title(), "提示");
  EXPECT_EQ(h.alert().message(), "兑换VIP,需要消耗1320积分");
  h.alert().click("确定");
  settle();
  const auto sent = received(VipHandlers::kExchangePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("recharge_type"), "43");
}

TEST_F(VipPage, EveryPeriodShowsItsPriceAndSendsRowPlus41) {
  logIn(5000);
  openPage(true);
  const std::vector<std::pair<std::string, std::string>> expected{
      {"1个月", "375积分"}, {"3个月", "750积分"}, {"6个月", "1320积分"}, {"12个月", "1920积分"}};
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    auto cell = std::dynamic_pointer_cast<VipCell>(h.cell(page->tableView(), {1, row}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelLeft()->text(), expected[static_cast<size_t>(row)].first);
    EXPECT_EQ(cell->labelMid()->text(), expected[static_cast<size_t>(row)].second);
    EXPECT_EQ(cell->labelMid()->frame().x(), cell->labelLeft()->frame().maxX() + 10);
    EXPECT_TRUE(cell->labelRight()->isHidden());
    tapPeriod(row);
    // The alert's tag carries the recharge type from the tapped row to the request, so row 0 gives
    // 41 and row 3 gives 44.
    EXPECT_EQ(page->alertMsg()->tag(), row + VipDetaildVC::kRechargeTypeBase);
    // Each alert is dismissed before the next row is tapped, so the tag read in the next round
    // belongs to that row.
    h.alert().click("取消");
  }
  // Gives a request that was sent by mistake the time to arrive before the list is found empty.
  settle();
  EXPECT_TRUE(received(VipHandlers::kExchangePath).empty()) << "cancel sends nothing";
}

TEST_F(VipPage, ASuccessfulExchangeRefreshesTheUserShowsTheEndDateAndGoesBack) {
  logIn(5000);
  openPage(true);
  EXPECT_FALSE(headerShown()) << "not VIP yet";
  tapPeriod(0);
  h.alert().click("确定");
  settle();
  EXPECT_TRUE(h.overlays().showing("兑换成功"));
  settle();  // the user refresh that the page's own notification started
  // Opening the page in exchange mode asks for no user data, so this single request is the refresh
  // after the exchange.
  EXPECT_EQ(received(VipHandlers::kMyInfoPath).size(), 1u);
  EXPECT_EQ(UserModel::sharedInstance()->vipLevel(), 1);
  EXPECT_TRUE(headerShown());
  EXPECT_EQ(page->labelTime()->text(), "会员期至2027-03-01");
  // Going back takes two steps of the clock: the delay that leaves the message readable, then the
  // transition itself. After both only the root screen is left.
  h.advance(VipDetaildVC::kPopDelay);
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_EQ(stack->viewControllers().size(), 1u);
}

// The text keeps the part before the time, so "2027-01-31 12:00:00" and a bare "2027-01-31" read
// the same. The third case has an end time but level 0, which shows that the level alone decides
// whether the header appears.
TEST_F(VipPage, TheHeaderShowsTheDatePartOfTheEndTime) {
  struct Case {
    double level;
    std::string endTime;
    bool shown;
    std::string text;
  };
  for (const Case& c : {Case{1, "2027-01-31 12:00:00", true, "会员期至2027-01-31"},
                        Case{2, "2027-01-31", true, "会员期至2027-01-31"}, Case{0, "2027-01-31 12:00:00", false, ""}}) {
    SCOPED_TRACE(c.endTime + " level " + std::to_string(c.level));
    // Logging in again in each round clears the level of the round before.
    logIn();
    becomeVip(c.level, c.endTime);
    openPage(false);
    EXPECT_EQ(headerShown(), c.shown);
    if (c.shown) {
      EXPECT_EQ(page->labelTime()->text(), c.text);
    }
  }
}

TEST_F(VipPage, OutsideExchangeModeOnlyThePrivilegesShowAndNothingIsRequested) {
  logIn();
  // Gives the icon of the last row a known size before the rows are built. In a row 50 high, an
  // icon 20 high starts at (50 - 20) / 2 = 15, as the frame below expects.
  foundation::Bundle::main().registerImage("new_vip_5", 24, 20);
  openPage(false);
  ASSERT_EQ(page->tableView()->numberOfSections(), 1);
  ASSERT_EQ(page->tableView()->numberOfRows(0), 5);
  // The first and the last row stand for all five.
  for (const auto& [row, text] : {std::pair{0, "等级成长加速1.3倍"}, std::pair{4, "显示好友最后上线时间"}}) {
    auto cell = std::dynamic_pointer_cast<MoreListCell>(h.cell(page->tableView(), {0, row}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), MoreListCell::kIconIdentifier);
    EXPECT_EQ(cell->labelTitle()->text(), text);
    EXPECT_EQ(cell->labelTitle()->frame(), (ui::Rect{50, 0, 270, 50}));
    EXPECT_TRUE(cell->labelRight()->isHidden());
    EXPECT_TRUE(cell->imgVip()->isHidden());
  }
  EXPECT_EQ(std::dynamic_pointer_cast<MoreListCell>(h.cell(page->tableView(), {0, 4}))->imgType()->frame(),
            (ui::Rect{15, 15, 24, 20}));
  // Opening the page sends nothing; the pull-down below is what asks for the user, once.
  EXPECT_TRUE(received(VipHandlers::kMyInfoPath).empty());
  h.pullDown(page->tableView());
  settle();
  EXPECT_EQ(received(VipHandlers::kMyInfoPath).size(), 1u);
}

// Each round scripts one refusal with result 212 for the next exchange. The page has to reuse the
// alert it keeps for this, so two refusals still leave one on screen.
TEST_F(VipPage, TwoCoinShortagesShowOneAlertWhoseBuyButtonOpensTheStore) {
  logIn(10);
  openPage(true);
  for (int i = 0; i < 2; ++i) {
    vip->scriptNext(VipHandlers::kExchangePath, ServerReply::json({{"result", 212}, {"msg", "金币不足"}}));
    tapPeriod(3);
    h.alert().click("确定");
    settle();
  }
  std::vector<std::shared_ptr<ui::AlertView>> shortage;
  for (const auto& alert : ui::AlertView::visibleAlerts()) {
    // The alerts are told apart by the page's own wording, which differs from the message in the
    // server's reply.
    if (alert->message() == "当前金币不足,快去购买金币吧") shortage.push_back(alert);
  }
  ASSERT_EQ(shortage.size(), 1u);
  EXPECT_EQ(shortage[0], page->alertCoin());
  page->alertCoin()->simulateClick(page->alertCoin()->buttonIndex("去购买"));
  h.advance(ui::NavigationController::kTransitionDuration);
  EXPECT_TRUE(std::dynamic_pointer_cast<CoinStoreVC>(stack->topViewController()));
}

// The refusal carries a vip_level of 0 on purpose. If the page took over the user without looking
// at result, the level would fall from 1 to 0 and the header would go.
TEST_F(VipPage, ARefusedRefreshKeepsTheUserAndTheHeader) {
  logIn();
  becomeVip(1, "2027-01-31 12:00:00");
  openPage(false);
  vip->scriptNext(VipHandlers::kMyInfoPath, ServerReply::json({{"result", 0}, {"msg", "失败"}, {"vip_level", 0}}));
  // Posting the notification starts the same refresh that follows an exchange, without needing
  // one.
  foundation::NotificationCenter::defaultCenter().post("NOTIFICATION_GET_USER_INFO");
  settle();
  EXPECT_EQ(UserModel::sharedInstance()->vipLevel(), 1);
  EXPECT_TRUE(headerShown());
}

// Adds the way to the purchase records, one section per record.
class VipRecords : public VipPage {
 protected:
  std::shared_ptr<PurchaseRecordsVC> openRecords() {
    logIn();
    openPage(false);
    // The handler of the bar's right button is called directly, so no button has to be found and
    // tapped.
    page->btnRightClicked();
    settle();
    auto records = std::dynamic_pointer_cast<PurchaseRecordsVC>(pushed());
    EXPECT_TRUE(records);
    if (records) {
      EXPECT_TRUE(records->hidesBottomBarWhenPushed());
    }
    return records;
  }

  std::shared_ptr<DetailCell> row(const std::shared_ptr<PurchaseRecordsVC>& records, int section) {
    return std::dynamic_pointer_cast<DetailCell>(h.cell(records->tableView(), {section, 0}));
  }
};

// Four entries go in and three sections come out, because the plain string is not a record and is
// skipped. States 0, 1 and 2 map to unused, in use and expired, and only state 1 turns the title
// red.
TEST_F(VipRecords, EachStateHasItsTextAndThePeriodInUseIsRed) {
  vip->setPurchaseRecords(foundation::Value::array(
      {{{"title", "1个月VIP"}, {"state", 0}, {"start_time", "2027-02-01"}, {"end_time", "2027-03-01"}},
       {{"title", "3个月VIP"}, {"state", 1}, {"start_time", "2026-11-01"}, {"end_time", "2027-02-01"}},
       {{"title", "12个月VIP"}, {"state", 2}, {"start_time", "2025-01-01"}, {"end_time", "2026-01-01"}},
       "not a record"}));
  auto records = openRecords();
  ASSERT_TRUE(records);
  ASSERT_EQ(records->tableView()->numberOfSections(), 3);
  const char* states[] = {"未使用", "正在使用", "已过期"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto cell = row(records, i);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->labelMoney()->text(), states[i]);
    EXPECT_EQ(cell->labelTitle()->textColor() == ui::Color::red(), i == 1);
  }
  EXPECT_EQ(row(records, 1)->labelTime()->text(), "2026-11-01至2027-02-01");
  EXPECT_FALSE(h.exists(testkit::byText(PurchaseRecordsVC::kEmptyText)));
}

// A server may send a lone object where a list is expected; it counts as a list of one.
TEST_F(VipRecords, OneObjectInsteadOfAnArrayGivesOneRow) {
  vip->setPurchaseRecords({{"title", "1个月VIP"}, {"state", 1}, {"start_time", "a"}, {"end_time", "b"}});
  auto records = openRecords();
  ASSERT_TRUE(records);
  EXPECT_EQ(records->tableView()->numberOfSections(), 1);
}

// Three loads in a row: none at all, one record, then a refusal. The refusal must not be mistaken
// for an empty list, so the row of the second load stays.
TEST_F(VipRecords, NoRecordsShowTheEmptyStateAndARefusalKeepsTheRows) {
  auto records = openRecords();
  ASSERT_TRUE(records);
  EXPECT_TRUE(h.exists(testkit::byText(PurchaseRecordsVC::kEmptyText)));

  vip->setPurchaseRecords(foundation::Value::array({{{"title", "1个月VIP"}, {"state", 0}}}));
  h.pullDown(records->tableView());
  settle();
  EXPECT_EQ(records->tableView()->numberOfSections(), 1) << "a pull-down replaces the rows";

  vip->scriptNext(VipHandlers::kPurchaseListPath, ServerReply::json({{"result", 0}, {"msg", "失败"}}));
  h.pullDown(records->tableView());
  settle();
  EXPECT_EQ(records->tableView()->numberOfSections(), 1);
}

}  // namespace
