// The demo's application server as the app meets it: its accounts log in on the form, and every
// priced request spends the asking account's coins (or points), lists what was spent and answers
// 212 when they are short.

#include "demo/appserver/DemoWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "app/shell/DemoPeople.h"
#include "app/shell/net/NetWorkConnect.h"
#include "demo/appserver/discovery/DiscoveryHandlers.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/user_defaults.h"
#include "platform/foundation/value.h"
#include "tests/app/shell/app_server_fixture.h"

namespace {

using foundation::Value;

// Drives the demo world through the app's own network layer: a request goes out as the account
// whose session cookie sits in the user defaults, and the test waits until its answer is in.
// Balances and records are read back by further requests, never from the world's internals, so
// they always belong to the account acting at that moment. Tests therefore choose the account
// before they read. The call tests extend the fixture with reports from either side of a call.
// Expected amounts are running sums, so requests made earlier in a test count towards the later
// ones.
class DemoServer : public LoopbackScreens {
 protected:
  void SetUp() override {
    LoopbackScreens::SetUp();
    // A fatal failure in the base set-up returns only from that function, so without this check
    // the world would be installed on a loopback that may not have started.
    if (HasFatalFailure()) return;
    world = demo::DemoWorld::install(*loopback, "");
  }

  // The answer of the path, asked as the user whose session the app holds.
  Value post(const char* path, Value parameters = Value::object()) {
    // The answer and the flag are shared with the callback rather than captured by reference: if
    // the wait below gives up, a late answer still has somewhere to write after this function has
    // returned.
    auto answer = std::make_shared<Value>();
    auto called = std::make_shared<bool>(false);
    NetWorkConnect::manager()->postDataWith(parameters, path,
                                            [answer, called](const Value& reply, const std::optional<net::Error>&) {
                                              *answer = reply;
                                              *called = true;
                                            });
    // A wait that gives up is recorded but does not stop the test; the caller then gets a default
    // Value. The request's error is dropped, so tests judge an answer by its content.
    EXPECT_TRUE(h.pumpUntil([&] { return *called; }, 30)) << "no answer from " << path;
    h.runUntilIdle();
    return *answer;
  }

  // Switches account by writing the session cookie directly, without a login request. The choice
  // holds for every later post, including those inside coins(), points() and newestRecord(), until
  // the cookie changes again.
  static void actAs(const std::string& userId) {
    defaults().set(kHttpCookieKey, demo::sessionCookieOf(userId));
  }

  double coins() { return foundation::doubleValue(foundation::get(post(kMyInfoPath), "coin_count")); }
  double points() { return foundation::doubleValue(foundation::get(post(kMyInfoPath), "money_coin_count")); }
  // Takes the first entry of page 1, so it relies on the server listing the newest first. An
  // absent or empty list gives a null Value, which fails the caller's comparison instead of
  // reading the front of nothing.
  Value newestRecord(const char* path, const char* key) {
    const Value records = foundation::get(post(path, {{"page", 1}}), key);
    return records.is_array() && !records.empty() ? records.front() : Value();
  }

  // Keeps what install returned for the length of the test. As a member of the derived fixture it
  // is destroyed before the members of the base.
  std::unique_ptr<demo::DemoWorld> world;
};

TEST_F(DemoServer, ADemoAccountLogsInWithThePasswordTheFormAccepts) {
  // The password travels as an MD5 digest in both requests, so the refusal comes from the digest
  // and not from its digits being seen by the server.
  const Value refused =
      post(kLoginPath, {{"mobile", demo::mobileOf("10001")}, {"pwd", foundation::crypto::md5Hex("123456")}});
  EXPECT_NE(replyResult(refused), kResultSuccess) << "digits alone are no password of the form's";

  const Value reply =
      post(kLoginPath, {{"mobile", demo::mobileOf("20001")}, {"pwd", foundation::crypto::md5Hex(demo::kDemoPassword)}});
  ASSERT_EQ(replyResult(reply), kResultSuccess);
  EXPECT_EQ(foundation::textOf(foundation::get(reply, "nick_name")), "小雨");
  // The test never writes this cookie itself: the login has to leave it in the defaults, in the
  // same form that actAs() writes.
  EXPECT_EQ(defaults().stringFor(kHttpCookieKey), demo::sessionCookieOf("20001"))
      << "what the app spends next is 小雨's";
}

// One priced request and what it costs the demo user, who starts with 1888 coins and 1200 points.
struct Priced {
  const char* name;
  const char* path;
  Value parameters;
  // What the request should cost. A row of the spending test sets either coins or points and
  // leaves the other at 0; the refusal test sets neither, because it checks the balances after its
  // loop.
  double coins;
  double points;
  // The exact title expected on the newest record, in the list that matches the currency spent.
  // The refusal test does not read it.
  const char* title;
};

TEST_F(DemoServer, EveryPricedRequestSpendsTheAccountsCoinsAndListsIt) {
  // The rows share one account, so their costs add up: 1314 + 30 + 10 + 10 + 300 + 60 + 10 = 1734
  // coins, which leaves 154 of 1888. A new row costing more than that would be answered as short.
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
  // These follow the balances from row to row. After the castle 574 coins are expected, after the
  // roses 544; the month of VIP takes the points from 1200 to 825.
  double expectedCoins = 1888;
  double expectedPoints = 1200;
  for (const Priced& priced : cases) {
    SCOPED_TRACE(priced.name);
    EXPECT_EQ(replyResult(post(priced.path, priced.parameters)), kResultSuccess);
    expectedCoins -= priced.coins;
    expectedPoints -= priced.points;
    EXPECT_EQ(coins(), expectedCoins);
    EXPECT_EQ(points(), expectedPoints);
    // Coins and points are listed by different paths under different keys, so the row's currency
    // decides where its record is looked for.
    const Value record = priced.points > 0 ? newestRecord("/velqo/moneycoinlist", "items")
                                           : newestRecord("/velqo/coinrecord", "coin_list");
    EXPECT_EQ(foundation::textOf(foundation::get(record, "title")), priced.title);
    // Both lists give the amount under "coin_count", negative for spending. One of the two costs
    // is 0, so the sum is the row's cost: -1314 for the castle, -375 for the VIP month.
    EXPECT_EQ(foundation::doubleValue(foundation::get(record, "coin_count")), -(priced.coins + priced.points));
  }
  EXPECT_EQ(foundation::doubleValue(foundation::get(post("/velqo/coinrecord", {{"page", 1}}), "my_coin_count")),
            expectedCoins)
      << "the wallet's balance is the same";
}

TEST_F(DemoServer, WhatTheCoinsDoNotCoverIsRefusedWith212AndCostsNothing) {
  // The first castle is affordable and leaves 1888 - 1314 = 574 coins, too few for the same
  // request again.
  const Value castle{{"user_id", "20001"}, {"gift_id", "8"}, {"count", 1}, {"place", "1"}};
  ASSERT_EQ(replyResult(post(kSendGiftPath, castle)), kResultSuccess);
  const Priced cases[] = {
      {"a second castle", kSendGiftPath, castle, 0, 0, ""},
      {"a house", kBuyHousePath, {{"kind", "2"}}, 0, 0, ""},
      {"a year of VIP", "/paymentvipwithgoldcoin", {{"recharge_type", 44}}, 0, 0, ""},
  };
  for (const Priced& priced : cases) {
    SCOPED_TRACE(priced.name);
    EXPECT_EQ(replyResult(post(priced.path, priced.parameters)), kResultCoinsShort);
  }
  // 574 is the balance after the first castle, so the refusals took nothing, and the points are
  // untouched by the refused year of VIP.
  EXPECT_EQ(coins(), 574);
  EXPECT_EQ(points(), 1200);
  // A refusal must not add a record either: the newest is still the castle that was paid for.
  EXPECT_EQ(foundation::textOf(foundation::get(newestRecord("/velqo/coinrecord", "coin_list"), "title")), "赠送城堡x1");
}

TEST_F(DemoServer, ACallIsPaidForAsManyMinutesAsTheCallersCoinsCover) {
  // Status 1 sets the call up, 2 reports a running minute and 3 ends it.
  const Value setUp{{"from_user_id", "10001"}, {"to_user_id", "20001"}, {"status", 1}};
  // Despite its key, "seconds" carries whole minutes: 1888 / 10 is 188, with the remaining 8 coins
  // buying nothing.
  EXPECT_EQ(foundation::longLongValue(foundation::get(post(kCallReportPath, setUp), "seconds")), 188)
      << "1888 coins at 10 a minute";
  post(kSendGiftPath, {{"user_id", "20001"}, {"gift_id", "8"}, {"count", 1}, {"place", "1"}});
  // The castle leaves 574 coins, hence 57 minutes. Had the first set-up been charged 10 coins,
  // this would be 56.
  EXPECT_EQ(foundation::longLongValue(foundation::get(post(kCallReportPath, setUp), "seconds")), 57);
}

// Both apps of a call report each running minute naming the caller: the callee's app as soon as
// it accepts and every minute from then, the caller's when its call is answered, a moment later.
class DemoServerCall : public DemoServer {
 protected:
  // Status `status` of the call from 10001 to 20001, reported by `side`'s app.
  Value report(const std::string& side, int status) {
    // The reporting side stays the acting account afterwards, which is why the helpers that read
    // the wallet switch back to 10001 first.
    actAs(side);
    return post(kCallReportPath, {{"from_user_id", "10001"}, {"to_user_id", "20001"}, {"status", status}});
  }
  // Both sides' running reports of one minute, the callee's first: the caller's answer.
  Value reportMinute() {
    report("20001", 2);
    h.advance(0.4);
    return report("10001", 2);
  }
  double callerCoins() {
    actAs("10001");
    return coins();
  }
  // Counts the billed minutes on page 1 of the caller's records, one record for each. The match is
  // on the whole title, so the record titled "通话" that the account starts with is not counted.
  int callRecords() {
    actAs("10001");
    int n = 0;
    // Held in a named value because a temporary inside the range expression could be gone before
    // the loop reads the list.
    const Value wallet = post("/velqo/coinrecord", {{"page", 1}});
    for (const Value& record : foundation::get(wallet, "coin_list")) {
      if (foundation::textOf(foundation::get(record, "title")) == "语音通话") ++n;
    }
    return n;
  }
};

TEST_F(DemoServerCall, TwoReportsOfOneMinuteBillItOnce) {
  const Value setUp = report("10001", 1);
  const Value callee = report("20001", 2);
  // The gap puts the caller's report inside the minute the callee's has already billed.
  h.advance(0.4);
  const Value caller = report("10001", 2);
  EXPECT_EQ(replyResult(callee), kResultSuccess);
  EXPECT_EQ(replyResult(caller), kResultSuccess);
  EXPECT_EQ(foundation::textOf(foundation::get(callee, "chat_id")), foundation::textOf(foundation::get(setUp, "chat_id")))
      << "one call record for both sides";
  EXPECT_EQ(foundation::textOf(foundation::get(caller, "chat_id")), foundation::textOf(foundation::get(setUp, "chat_id")));
  EXPECT_EQ(callerCoins(), 1888 - 10);
  EXPECT_EQ(callRecords(), 1);
}

TEST_F(DemoServerCall, ACallOfSixtyFiveSecondsBillsTwoMinutes) {
  report("10001", 1);
  reportMinute();
  // The second pair of reports comes a full minute after the first, so it opens a second billed
  // minute; the call then ends 5 seconds into it.
  h.advance(60);
  reportMinute();
  h.advance(5);
  report("10001", 3);
  report("20001", 3);
  h.advance(0.5);
  // A running report that arrives after both sides have ended the call must not open a third
  // minute.
  report("20001", 2);
  EXPECT_EQ(callerCoins(), 1888 - 20) << "a report after the end bills nothing";
  EXPECT_EQ(callRecords(), 2);

  // A new set-up between the same two people starts billing afresh, so the end of the last call
  // does not block it.
  report("10001", 1);
  reportMinute();
  EXPECT_EQ(callerCoins(), 1888 - 30) << "the next call is billed again";
}

// The caller is left 54 coins: 5 minutes at 10 a minute, all of them given.
TEST_F(DemoServerCall, TheCallerTalksForAllThePaidMinutes) {
  actAs("10001");
  // Gift 8 costs 1314 and gift 6 costs 520, so 1888 - 1834 leaves 54.
  for (const char* gift : {"8", "6"}) post(kSendGiftPath, {{"user_id", "20001"}, {"gift_id", gift}, {"count", 1}, {"place", "1"}});
  ASSERT_EQ(callerCoins(), 54);
  EXPECT_EQ(foundation::longLongValue(foundation::get(report("10001", 1), "seconds")), 5);
  for (int minute = 0; minute < 5; ++minute) {
    EXPECT_EQ(replyResult(reportMinute()), kResultSuccess) << "minute " << minute + 1;
    h.advance(60);
  }
  // Five minutes took 50 of the 54 coins. The 4 left do not cover a sixth, and the refusal leaves
  // them in place.
  EXPECT_EQ(replyResult(reportMinute()), kResultCoinsShort) << "a sixth minute is not paid for";
  EXPECT_EQ(callerCoins(), 4);
}

TEST_F(DemoServer, EachAccountSpendsItsOwnCoins) {
  actAs("20001");
  post(kSendGiftPath, {{"user_id", "10001"}, {"gift_id", "6"}, {"count", 1}, {"place", "3"}});
  // 20001 starts with 1888 coins too, and the ring takes 520 of them.
  EXPECT_EQ(coins(), 1888 - 520);
  EXPECT_EQ(foundation::textOf(foundation::get(newestRecord("/velqo/coinrecord", "coin_list"), "title")), "赠送钻戒x1");
  actAs("10001");
  EXPECT_EQ(coins(), 1888);
  // Receiving the ring changes neither the balance nor the records of 10001, whose newest record
  // is one that was there from the start.
  EXPECT_EQ(foundation::textOf(foundation::get(newestRecord("/velqo/coinrecord", "coin_list"), "title")), "通话");
}

// Each asked as its ranking pages ask: a person ranking with its "sex", a house ranking with no
// form of its own.
TEST_F(DemoServer, TodaysRankingsAreNotTheAllTimeOnes) {
  const struct {
    const char* today;
    const char* allTime;
    Value form;
    const char* entryKey;
  } rankings[] = {
      {"/velqo/todaycharmranklist", "/velqo/allcharmranklist", {{"sex", 2}}, "nick_name"},
      {"/velqo/todaycharmranklist", "/velqo/allcharmranklist", {{"sex", 1}}, "nick_name"},
      {"/velqo/todayhouseranklist", "/velqo/allhouseranklist", Value::object(), "house_name"},
  };
  for (const auto& ranking : rankings) {
    // Two rows share their paths and differ only in "sex", so the form is needed to tell which one
    // failed.
    SCOPED_TRACE(std::string(ranking.today) + " " + ranking.form.dump());
    const Value daily = foundation::get(post(ranking.today, ranking.form), "items");
    const Value overall = foundation::get(post(ranking.allTime, ranking.form), "items");
    // Fatal, because front() below must not be called on an empty list.
    ASSERT_TRUE(daily.is_array() && !daily.empty());
    ASSERT_TRUE(overall.is_array() && !overall.empty());
    EXPECT_NE(foundation::textOf(foundation::get(daily.front(), ranking.entryKey)), "");
    EXPECT_NE(daily, overall);
  }
}

TEST_F(DemoServer, EachAccountHasShakesOfItsOwn) {
  const auto shake = [this] { return foundation::intValue(foundation::get(post(kShakePath), "result")); };
  actAs("10001");
  // Uses up the day's allowance, where each granted shake answers 1. The next one must answer
  // kNoShakesLeft in the same "result" field.
  for (int i = 0; i < demo::DiscoveryHandlers::kShakesPerDay; ++i) EXPECT_EQ(shake(), 1) << "shake " << i;
  EXPECT_EQ(shake(), demo::DiscoveryHandlers::kNoShakesLeft);
  actAs("20001");
  EXPECT_EQ(shake(), 1) << "another account's shakes are not hers";
}

// The random-call tab flips through five rows of them.
TEST_F(DemoServer, PairsOfPeopleAreInACall) {
  const Value pairs = foundation::get(post(kInCallListPath), "chating_list");
  ASSERT_TRUE(pairs.is_array());
  EXPECT_GE(pairs.size(), 5u);
  std::set<std::string> people;
  for (const Value& pair : pairs) {
    for (const char* side : {"from_user", "to_user"}) {
      const std::string prefix = side;
      EXPECT_NE(foundation::textOf(foundation::get(pair, prefix + "_nick_name")), "");
      EXPECT_NE(foundation::textOf(foundation::get(pair, prefix + "_head_image")), "");
      // The set drops repeated ids, so the count below matches only if nobody appears twice: five
      // pairs need ten ids, and one person in two calls would leave nine.
      people.insert(foundation::textOf(foundation::get(pair, prefix + "_id")));
    }
  }
  EXPECT_EQ(people.size(), 2 * pairs.size()) << "everyone talks in one call";
}

TEST_F(DemoServer, TheDemoHouseIsFurnishedRoomByRoom) {
  const Value detail = post("/velqo/housedetail", {{"house_id", "7"}});
  const Value rooms = foundation::get(detail, "category_list");
  ASSERT_TRUE(rooms.is_array());
  EXPECT_EQ(rooms.size(), 6u);
  for (const auto& room : rooms) {
    EXPECT_NE(foundation::textOf(foundation::get(room, "image_path")), "");
    // Asks the shop with the room's own category, so a room whose category sells nothing fails
    // here.
    const Value shop = foundation::get(
        post("/velqo/furniturelist", {{"category_id", foundation::textOf(foundation::get(room, "category_id"))}}), "items");
    EXPECT_FALSE(shop.empty());
  }
}

}  // namespace
