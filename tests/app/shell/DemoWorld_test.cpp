// The demo's application server as the app meets it: its accounts log in on the form, and every
// priced request spends the asking account's coins (or points), lists what was spent and answers
// 212 when they are short.

#include "app/shell/testing/DemoWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/shell/AppServerApi.h"
#include "app/shell/DemoPeople.h"
#include "app/shell/NetWorkConnect.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value.h"
#include "tests/app/shell/app_server_fixture.h"

namespace {

using foundation::Value;

class DemoServer : public LoopbackScreens {
 protected:
  void SetUp() override {
    LoopbackScreens::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // next line would dereference a null loopback.
    if (HasFatalFailure()) return;
    world = app::testing::DemoWorld::install(*loopback, "");
  }

  // The answer of the path, asked as the user whose session the app holds.
  Value post(const char* path, Value parameters = Value::object()) {
    // The callback shares ownership of both values, so an answer that arrives after the wait has
    // timed out still writes to live memory. In that case the caller gets a null Value and the
    // test goes on with a recorded failure.
    auto answer = std::make_shared<Value>();
    auto called = std::make_shared<bool>(false);
    NetWorkConnect::manager()->postDataWith(parameters, path,
                                            [answer, called](const Value& reply, const std::optional<net::Error>&) {
                                              *answer = reply;
                                              *called = true;
                                            });
    EXPECT_TRUE(h.pumpUntil([&] { return *called; }, 30)) << "no answer from " << path;
    h.runUntilIdle();
    return *answer;
  }

  // Switches the asking account by storing its session cookie, with no login request; requests
  // posted afterwards are answered for that user.
  static void actAs(const std::string& userId) {
    defaults().set(kHttpCookieKey, demo::sessionCookieOf(userId));
  }

  // Each reading is a request of its own, so it shows the balance the server holds at that moment
  // and not a figure kept by the app.
  double coins() { return foundation::doubleValue(foundation::get(post(kMyInfoPath), "coin_count")); }
  double points() { return foundation::doubleValue(foundation::get(post(kMyInfoPath), "money_coin_count")); }
  // The lists come newest first, so the front of page 1 is the latest entry. An empty or missing
  // list gives a null Value, which then fails the caller's title check.
  Value newestRecord(const char* path, const char* key) {
    const Value records = foundation::get(post(path, {{"page", 1}}), key);
    return records.is_array() && !records.empty() ? records.front() : Value();
  }

  // Declared in the derived fixture, so it is destroyed before the loopback server it was
  // installed on.
  std::unique_ptr<app::testing::DemoWorld> world;
};

TEST_F(DemoServer, ADemoAccountLogsInWithThePasswordTheFormAccepts) {
  // The form sends the MD5 hex of the password, so the test has to hash it too. The account is a
  // real one here; what gets it refused is the password.
  const Value refused =
      post(kLoginPath, {{"mobile", demo::mobileOf("10001")}, {"pwd", foundation::crypto::md5Hex("123456")}});
  EXPECT_NE(replyResult(refused), kResultSuccess) << "digits alone are no password of the form's";

  const Value reply =
      post(kLoginPath, {{"mobile", demo::mobileOf("20001")}, {"pwd", foundation::crypto::md5Hex(demo::kDemoPassword)}});
  ASSERT_EQ(replyResult(reply), kResultSuccess);
  EXPECT_EQ(foundation::textOf(foundation::get(reply, "nick_name")), "小雨");
  // The test never calls actAs, so this cookie can only have come from handling the login reply.
  EXPECT_EQ(defaults().stringFor(kHttpCookieKey), demo::sessionCookieOf("20001"))
      << "what the app spends next is 小雨's";
}

// One priced request and what it costs the demo user, who starts with 1888 coins and 1200 points.
struct Priced {
  const char* name;
  const char* path;
  Value parameters;
  // The total price of the request, not a unit price: three roses at 10 each are entered as 30.
  double coins;
  double points;
  const char* title;
};

TEST_F(DemoServer, EveryPricedRequestSpendsTheAccountsCoinsAndListsIt) {
  // The cases run against one account and their order counts, because each starts from what the
  // one before left. Coins go 1888, 574, 544, 534, 524, 224, 164, 154, so they cover every
  // request; a dearer case added here could run into the 212 refusal.
  const Priced cases[] = {
      {"a castle", kSendGiftPath, {{"user_id", "20001"}, {"gift_id", "8"}, {"count", 1}, {"place", "1"}}, 1314, 0,
       "赠送城堡x1"},
      {"three roses", kSendGiftPath, {{"user_id", "20001"}, {"gift_id", "1"}, {"count", 3}, {"place", "3"}}, 30, 0,
       "赠送玫瑰x3"},
      {"a confirmed catch", kCatchDriftBottlePath, {{"confirm", 1}}, 10, 0, "捞瓶子"},
      {"a confirmed throw", kSendDriftBottlePath, {{"text", "你好"}, {"confirm", "1"}}, 10, 0, "扔瓶子"},
      {"an upgrade", "/velqo/upgradehouselevel", {{"house_id", "7"}}, 300, 0, "公寓升级"},
      {"a sofa", kBuyFurniturePath, {{"house_id", "7"}, {"furniture_id", "f11"}}, 60, 0, "购买家具"},
      {"a minute of a call", kCallReportPath, {{"from_user_id", "10001"}, {"to_user_id", "20001"}, {"status", 2}}, 10, 0,
       "语音通话"},
      {"a month of VIP", "/paymentvipwithgoldcoin", {{"recharge_type", 41}}, 0, 375, "兑换会员1个月"},
  };
  double expectedCoins = 1888;
  double expectedPoints = 1200;
  for (const Priced& priced : cases) {
    SCOPED_TRACE(priced.name);
    EXPECT_EQ(replyResult(post(priced.path, priced.parameters)), kResultSuccess);
    expectedCoins -= priced.coins;
    expectedPoints -= priced.points;
    EXPECT_EQ(coins(), expectedCoins);
    EXPECT_EQ(points(), expectedPoints);
    // Coins and points have separate histories, so the list to read follows from which of the two
    // the case spends.
    const Value record = priced.points > 0 ? newestRecord("/velqo/moneycoinlist", "items")
                                           : newestRecord("/velqo/coinrecord", "coin_list");
    EXPECT_EQ(foundation::textOf(foundation::get(record, "title")), priced.title);
    // Spending is listed as a negative amount. One of the two prices is zero in every case, so
    // their sum is the one that was paid, such as -1314 for the castle or -375 for the VIP month.
    EXPECT_EQ(foundation::doubleValue(foundation::get(record, "coin_count")), -(priced.coins + priced.points));
  }
  EXPECT_EQ(foundation::doubleValue(foundation::get(post("/velqo/coinrecord", {{"page", 1}}), "my_coin_count")),
            expectedCoins)
      << "the wallet's balance is the same";
}

TEST_F(DemoServer, WhatTheCoinsDoNotCoverIsRefusedWith212AndCostsNothing) {
  const Value castle{{"user_id", "20001"}, {"gift_id", "8"}, {"count", 1}, {"place", "1"}};
  // Brings the account down to 574 coins, so that the same castle, affordable a moment ago, is now
  // out of reach. An ASSERT is used because the refusals below mean nothing unless this purchase
  // went through.
  ASSERT_EQ(replyResult(post(kSendGiftPath, castle)), kResultSuccess);
  // The price and title fields stay empty because this test reads only the path and the
  // parameters.
  const Priced cases[] = {
      {"a second castle", kSendGiftPath, castle, 0, 0, ""},
      {"a house", kBuyHousePath, {{"kind", "2"}}, 0, 0, ""},
      {"a year of VIP", "/paymentvipwithgoldcoin", {{"recharge_type", 44}}, 0, 0, ""},
  };
  for (const Priced& priced : cases) {
    SCOPED_TRACE(priced.name);
    EXPECT_EQ(replyResult(post(priced.path, priced.parameters)), kResultCoinsShort);
  }
  // 1888 - 1314 = 574, the price of the first castle alone. The newest record is still that castle
  // too, so refused requests leave no entry in the history.
  EXPECT_EQ(coins(), 574);
  EXPECT_EQ(points(), 1200);
  EXPECT_EQ(foundation::textOf(foundation::get(newestRecord("/velqo/coinrecord", "coin_list"), "title")), "赠送城堡x1");
}

TEST_F(DemoServer, ACallIsPaidForAsManyMinutesAsTheCallersCoinsCover) {
  // Status 1 only asks what the caller can afford, while status 2, used in the price table,
  // charges a minute.
  const Value setUp{{"from_user_id", "10001"}, {"to_user_id", "20001"}, {"status", 1}};
  EXPECT_EQ(foundation::longLongValue(foundation::get(post(kCallReportPath, setUp), "seconds")), 188)
      << "1888 coins at 10 a minute";
  post(kSendGiftPath, {{"user_id", "20001"}, {"gift_id", "8"}, {"count", 1}, {"place", "1"}});
  // The castle leaves 574 coins, and 574 / 10 rounds down to 57 whole minutes. The earlier set-up
  // request took nothing, or fewer coins would be left.
  EXPECT_EQ(foundation::longLongValue(foundation::get(post(kCallReportPath, setUp), "seconds")), 57);
}

TEST_F(DemoServer, EachAccountSpendsItsOwnCoins) {
  actAs("20001");
  post(kSendGiftPath, {{"user_id", "10001"}, {"gift_id", "6"}, {"count", 1}, {"place", "3"}});
  EXPECT_EQ(coins(), 1888 - 520);
  EXPECT_EQ(foundation::textOf(foundation::get(newestRecord("/velqo/coinrecord", "coin_list"), "title")), "赠送钻戒x1");
  actAs("10001");
  EXPECT_EQ(coins(), 1888);
  // This account bought nothing in the test, so its newest entry is one the demo world starts
  // with.
  EXPECT_EQ(foundation::textOf(foundation::get(newestRecord("/velqo/coinrecord", "coin_list"), "title")), "通话");
}

TEST_F(DemoServer, TodaysRankingsAreNotTheAllTimeOnes) {
  for (const auto& [today, allTime] : {std::pair{"/velqo/todaycharmranklist", "/velqo/allcharmranklist"},
                                       std::pair{"/velqo/todayhouseranklist", "/velqo/allhouseranklist"}}) {
    SCOPED_TRACE(today);
    const Value daily = foundation::get(post(today, {{"sex", "2"}, {"page", 1}}), "items");
    const Value overall = foundation::get(post(allTime, {{"sex", "2"}, {"page", 1}}), "items");
    // Without this check a missing daily list would differ from the overall one and let the
    // comparison below pass.
    ASSERT_TRUE(daily.is_array() && !daily.empty());
    EXPECT_NE(daily, overall);
  }
}

TEST_F(DemoServer, TheDemoHouseIsFurnishedRoomByRoom) {
  const Value detail = post("/velqo/housedetail", {{"house_id", "7"}});
  const Value rooms = foundation::get(detail, "category_list");
  ASSERT_TRUE(rooms.is_array());
  EXPECT_EQ(rooms.size(), 6u);
  // Each room's category_id is the key to its own furniture list, so a room added to the house
  // also needs a picture and at least one item on sale.
  for (const auto& room : rooms) {
    EXPECT_NE(foundation::textOf(foundation::get(room, "image_path")), "");
    const Value shop = foundation::get(
        post("/velqo/furniturelist", {{"category_id", foundation::textOf(foundation::get(room, "category_id"))}}), "items");
    EXPECT_FALSE(shop.empty());
  }
}

}  // namespace
