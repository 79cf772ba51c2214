/*
 * Builds a populated demo server: it registers the picture routes and the request handlers, then
 * fills those handlers from the table of demo people and a few fixed lists. One ledger is shared
 * by the handlers that deal in coins, so what one of them spends is missing for the others.
 * Installation has to come before filling, because the fill steps write through the handler
 * pointers that installation stores in the world. The first person in the table is the user's own
 * account and is left out of the lists of other people.
 */
#include "demo/appserver/DemoWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/shell/DemoPeople.h"
#include "demo/appserver/account/AccountHandlers.h"
#include "demo/appserver/account/AlbumHandlers.h"
#include "demo/appserver/calls/CallHandlers.h"
#include "demo/appserver/calls/CallSettingsHandlers.h"
#include "demo/appserver/chat/ChatHandlers.h"
#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/discovery/DiscoveryHandlers.h"
#include "demo/appserver/discovery/DriftBottleHandlers.h"
#include "demo/appserver/economy/EconomyHandlers.h"
#include "demo/appserver/discovery/FriendListHandlers.h"
#include "demo/appserver/discovery/HomeListHandlers.h"
#include "demo/appserver/house/HouseHandlers.h"
#include "demo/appserver/economy/MentoringHandlers.h"
#include "demo/appserver/discovery/PeopleHandlers.h"
#include "demo/appserver/account/ProfileHandlers.h"
#include "demo/appserver/account/SelfCentreHandlers.h"
#include "demo/appserver/economy/VipHandlers.h"
#include "platform/foundation/files.h"

namespace demo {
namespace {

using foundation::Value;

// One row feeds both the gift list that clients see and the price table given to the people
// handlers; see fillEconomy.
struct DemoGift {
  int id;
  const char* name;
  int price;
};
constexpr DemoGift kGifts[] = {{1, "玫瑰", 10},   {2, "棒棒糖", 20}, {3, "咖啡", 30},  {4, "蛋糕", 50},
                               {5, "香水", 100},  {6, "钻戒", 520},  {7, "跑车", 1000}, {8, "城堡", 1314}};

// Requests without a session cookie also fall to this person, whose id is the ledger's default
// account.
const demo::DemoPerson& own() { return demo::kDemoPeople[0]; }

// What every demo account holds when the servers start, and what a minute of a call costs.
constexpr double kStartingCoins = 1888;
constexpr double kStartingPoints = 1200;
// Given to the call handlers and also shown in each profile as "chat_coin", so the displayed price
// and the configured one stay equal.
constexpr double kCallPricePerMinute = 10;

// Birthdays that give the demo's ages today, wherever the clock stands.
std::string birthdayOf(const demo::DemoPerson& person) {
  // January 1 has been reached on every day of the year, so subtracting the age from the year is
  // enough: in 2024 an age of 25 gives "1999-01-01", and no month or day has to be compared.
  const auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  return std::to_string(static_cast<int>(today.year()) - person.age) + "-01-01";
}

// A record time some days before the servers started, at a quarter past nine in the evening.
std::string daysAgo(int days) {
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Shifts to China's clock, cuts to midnight, shifts back and adds 21.25 hours; timeText then
  // adds the 8 hours again. For now = 0 this gives 0 - 28800 + 76500 = 47700, written as
  // "1970-01-01 21:15:00". Without the shift, the cut would fall at 08:00 China time and early
  // morning would count as the day before.
  const double evening = std::floor((now + 8 * 3600) / 86400) * 86400 - 8 * 3600 + 21.25 * 3600;
  return CoinLedger::timeText(evening - days * 86400.0);
}

// A date a year ahead, as the server writes VIP end times.
std::string aYearAhead() {
  const auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  char text[32];
  // Days past 28 are lowered to 28, so the result exists in any year: 2024-02-29 becomes
  // "2025-02-28 23:59:59" rather than a February 29 that 2025 lacks.
  std::snprintf(text, sizeof text, "%04d-%02u-%02u 23:59:59", static_cast<int>(today.year()) + 1,
                static_cast<unsigned>(today.month()), static_cast<unsigned>(today.day()) > 28 ? 28u
                                                                                                : static_cast<unsigned>(today.day()));
  return text;
}

// The charm of a person in the rankings: over all time a fixed spread, the first ones highest;
// today a smaller one in another order.
int charmOf(std::size_t index) { return 5200 - static_cast<int>(index) * 137; }
// Multiplying by 7 modulo 11 scatters the order: indexes 1, 2 and 3 score 281, 189 and 350. Values
// stay between 120 and 350 and repeat every 11 people, so index 12 ties with index 1.
int charmTodayOf(std::size_t index) { return 120 + static_cast<int>((index * 7) % 11) * 23; }

}  // namespace

std::unique_ptr<DemoWorld> DemoWorld::install(LoopbackAppServer& server, const std::string& picturesFolder) {
  std::unique_ptr<DemoWorld> world(new DemoWorld(server));
  world->servePictures(picturesFolder);
  // Created before the handlers, since most of them take it at installation. Its balances are
  // still unset here and are filled in by fillPeople.
  auto ledger = std::make_shared<CoinLedger>(own().id);
  world->ledger_ = ledger;
  world->accounts_ = AccountHandlers::install(server);
  // Needs the accounts from the line above, and has to precede the VIP handlers, which take the
  // own profile from it.
  world->profiles_ = ProfileHandlers::install(server, world->accounts_);
  world->profiles_->own()->setLedger(ledger);
  VipHandlers::install(server, world->profiles_->own(), ledger);
  world->home_ = HomeListHandlers::install(server);
  world->discovery_ = DiscoveryHandlers::install(server);
  world->bottles_ = DriftBottleHandlers::install(server, own().id, ledger);
  world->houses_ = HouseHandlers::install(server, ledger);
  world->economy_ = EconomyHandlers::install(server, ledger);
  world->people_ = PeopleHandlers::install(server, ledger);
  AlbumHandlers::install(server, own().id);
  world->calls_ = CallHandlers::install(server, ledger);
  world->callSettings_ = CallSettingsHandlers::install(server);
  ChatHandlers::install(server);
  MentoringHandlers::install(server);
  SelfCentreHandlers::install(server);
  world->fillPeople();
  world->fillRankings();
  world->fillBottles();
  world->fillHouses();
  world->fillEconomy();
  world->fillCallPairs();
  return world;
}

// Built on the first of the server's hosts and the same path prefix that servePictures registers,
// so the link resolves only if a file of that name was loaded.
std::string DemoWorld::pictureUrl(const std::string& file) const { return server_.hosts()[0] + kPicturesPath + file; }

std::string DemoWorld::headOf(std::size_t index) const { return pictureUrl(headPictureOf(index)); }

void DemoWorld::servePictures(const std::string& folder) {
  std::error_code error;
  // With the error code passed, a folder that cannot be opened gives an empty loop instead of an
  // exception, and the demo starts without pictures.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // The extension is compared exactly, so a file ending in ".PNG" is passed over, as are
    // subfolders.
    if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
    const auto bytes = foundation::files::read(entry.path().string());
    if (!bytes) continue;
    // The handler owns a copy of the bytes, so replies do not read the disk and later changes to
    // the file are not seen.
    server_.on(kPicturesPath + entry.path().filename().string(),
               [picture = *bytes](const ServerRequest&) { return ServerReply::raw(picture, 200, "image/png"); });
    ++pictures_;
  }
}

void DemoWorld::fillPeople() {
  std::vector<Value> listed;
  std::vector<Value> friends;
  for (std::size_t i = 0; i < std::size(demo::kDemoPeople); ++i) {
    const demo::DemoPerson& person = demo::kDemoPeople[i];
    // The id goes out as a number here, while accounts, ledger and lookups use it as text.
    // std::stoll throws on an id that does not start with digits, which would end the
    // installation.
    const Value user{{"user_id", std::stoll(person.id)},
                     {"nick_name", person.nickName},
                     {"sex", person.sex},
                     {"signature", person.sign},
                     {"head_image", headOf(i)},
                     {"birthday", birthdayOf(person)},
                     {"level", 1 + static_cast<int>(i % 5)},
                     {"vip_level", i % 4 == 1 ? 1 : 0},
                     {"tags", i % 2 ? "旅行,音乐" : "电影,美食"},
                     {"last_activity_time", person.online ? "刚刚" : "3小时前"}};
    accounts_->addAccount(demo::mobileOf(person.id), demo::kDemoPassword, user);
    ledger_->setBalance(person.id, CoinLedger::Purse::Coins, kStartingCoins);
    ledger_->setBalance(person.id, CoinLedger::Purse::Points, kStartingPoints);
    calls_->setPricePerMinute(person.id, kCallPricePerMinute);
    discovery_->addUser(person.id);
    // A copy, so the extra profile fields below do not leak into the home, friend and people
    // lists, which get the plain user.
    Value profile = user;
    profile.update(Value{{"distance", 800 + 350 * static_cast<int>(i)},
                         {"charm_level", 1 + static_cast<int>(i % 6)},
                         {"Is_authened", i % 3 == 0 ? 1 : 0},
                         {"is_fans", 0},
                         {"could_call", 1},
                         {"chat_coin", kCallPricePerMinute},
                         {"is_in_my_black", 0},
                         {"audio_sign_visit_path", ""}});
    discovery_->setFriendInfo(person.id, profile);
    bottles_->addPerson(person.id, {person.nickName, headOf(i), person.sex, birthdayOf(person)});
    people_->setListedUser(person.id, user);
    // The own account needs everything registered above, but must not meet itself in the home or
    // friend lists.
    if (i == 0) continue;
    if (person.online) listed.push_back(user);
    // Picks indexes 1 to 6 whether or not they are online, unlike the home list, which takes
    // online people only.
    if (i <= 6) friends.push_back(user);
  }
  home_->setUsers(listed);
  auto friendLists = FriendListHandlers::install(server_);
  friendLists->setUsers(FriendListHandlers::kFriendsPath, friends);
  // Follows are the first three friends (indexes 1 to 3) and fans start at the third (3 to 6), so
  // index 3 is in both. The iterator arithmetic needs at least three friends, hence at least four
  // people in the table.
  friendLists->setUsers(FriendListHandlers::kFollowsPath, {friends.begin(), friends.begin() + 3});
  friendLists->setUsers(FriendListHandlers::kFansPath, {friends.begin() + 2, friends.end()});
  discovery_->setTypes("1", {{{"id", 11}, {"title", "阳光"}}, {{"id", 12}, {"title", "成熟稳重"}}});
  discovery_->setTypes("2", {{{"id", 21}, {"title", "温柔"}}, {{"id", 22}, {"title", "可爱"}}});
  discovery_->setNewBottleCount(2);

  const demo::DemoPerson& me = own();
  // Set separately from the user record made in the loop, with values of its own: the level is 4
  // here, while the loop's formula gives index 0 level 1. A change to one does not reach the
  // other.
  profiles_->setOwnProfile({{"user_id", std::stoll(me.id)},
                            {"nick_name", me.nickName},
                            {"sex", me.sex},
                            {"signature", me.sign},
                            {"head_image", headOf(0)},
                            {"birthday", birthdayOf(me)},
                            {"charm_level", 3},
                            {"is_authened", 1},
                            {"vip_level", 1},
                            {"vip_end_time", aYearAhead()},
                            {"level", 4}});
}

// Ranks the people of one sex, without the own account, by the charm function passed in; the same
// function supplies the sort key and the displayed value, so the two cannot disagree.
std::vector<Value> DemoWorld::charmRanking(const std::string& sex, int (*charm)(std::size_t)) const {
  std::vector<std::size_t> people;
  for (std::size_t i = 1; i < std::size(demo::kDemoPeople); ++i) {
    // Compared as text because the ranking is stored under the text form, "1" or "2".
    if (std::to_string(demo::kDemoPeople[i].sex) == sex) people.push_back(i);
  }
  // Stable, so people with equal charm keep their table order and the ranking is the same on each
  // start.
  std::stable_sort(people.begin(), people.end(), [charm](std::size_t a, std::size_t b) { return charm(a) > charm(b); });
  std::vector<Value> ranked;
  for (const std::size_t i : people) {
    // The size is read before the new row is added, so places count from 1.
    ranked.push_back({{"user_id", demo::kDemoPeople[i].id},
                      {"nick_name", demo::kDemoPeople[i].nickName},
                      {"head_image", headOf(i)},
                      {"charm", std::to_string(charm(i))},
                      {"sort", static_cast<int>(ranked.size()) + 1}});
  }
  return ranked;
}

void DemoWorld::fillRankings() {
  for (const char* sex : {"1", "2"}) {
    discovery_->setRanking("/velqo/todaycharmranklist", sex, charmRanking(sex, charmTodayOf));
    discovery_->setRanking("/velqo/allcharmranklist", sex, charmRanking(sex, charmOf));
  }
  // The house pages ask with no "sex". Over all time the houses in order of level; today's
  // contributions put them otherwise.
  discovery_->setRanking("/velqo/allhouseranklist", "", houseRanking({0, 1, 2, 3, 4}, 9000, 1100));
  // Values follow the place, not the house: 860, 730, 600, 470, 340. House 3 leads here with 860,
  // though it is fourth over all time with 9000 - 3 * 1100 = 5700.
  discovery_->setRanking("/velqo/todayhouseranklist", "", houseRanking({3, 0, 4, 2, 1}, 860, 130));
}

// The order lists house indexes from first place to last. Each must be 0 to 4, since it indexes
// the names directly; id and level also derive from it, so house 3 is "73" at level 2 in both
// rankings.
std::vector<Value> DemoWorld::houseRanking(const std::vector<int>& order, int topValue, int step) {
  const char* names[] = {"甜蜜小屋", "海边别墅", "森林木屋", "城市阁楼", "花园洋房"};
  std::vector<Value> houses;
  for (const int i : order) {
    const int place = static_cast<int>(houses.size());
    houses.push_back({{"house_kind", 1 + i % 3},
                      {"house_id", std::to_string(70 + i)},
                      {"contribute_value", std::to_string(topValue - place * step)},
                      {"sort", place + 1},
                      {"level", 5 - i},
                      {"house_name", names[i]}});
  }
  return houses;
}

// Pairs of the people the home list does not show (they are busy talking), one call each.
void DemoWorld::fillCallPairs() {
  Value pairs = Value::array();
  // Stops at five pairs or when no full pair is left: 20 people give 16/17 and 18/19, an odd last
  // person is dropped, and fewer than 18 people leave an empty array.
  for (std::size_t from = 16; from + 1 < std::size(demo::kDemoPeople) && pairs.size() < 5; from += 2) {
    const demo::DemoPerson& caller = demo::kDemoPeople[from];
    const demo::DemoPerson& callee = demo::kDemoPeople[from + 1];
    pairs.push_back({{"status", 2},
                     {"from_user_id", std::stoll(caller.id)},
                     {"from_user_nick_name", caller.nickName},
                     {"from_user_head_image", headOf(from)},
                     {"to_user_id", std::stoll(callee.id)},
                     {"to_user_nick_name", callee.nickName},
                     {"to_user_head_image", headOf(from + 1)}});
  }
  callSettings_->setPairs(std::move(pairs));
}

void DemoWorld::fillBottles() {
  bottles_->setPrices(10, 10);
  // These ids are written out rather than taken from the people table, so renumbering the table
  // means changing them here too.
  bottles_->throwIntoSea("20004", "有人在吗？今晚的星星好亮");
  bottles_->throwIntoSea("20010", "想找个人一起弹吉他");
  bottles_->throwIntoSea("20006", "漂到远方的瓶子，祝你开心");
  bottles_->addOwnBottle("第一次扔瓶子，你好呀", "20002", "你好，很高兴捡到你的瓶子");
  bottles_->addOwnBottle("周末有人去爬山吗", "", "");
}

void DemoWorld::fillHouses() {
  const demo::DemoPerson& partner = demo::kDemoPeople[1];
  // Common part of the list entry and the detail page, so both name the same couple. Each adds its
  // own keys afterwards: the list says "level" where the detail says "house_level", and the two
  // must be kept at the same number.
  const Value couple{{"creator_id", std::stoll(own().id)},
                     {"creator_nick_name", own().nickName},
                     {"creator_head_image", headOf(0)},
                     {"creator_contribute_value", 520},
                     {"partner_id", std::stoll(partner.id)},
                     {"partner_nick_name", partner.nickName},
                     {"partner_head_image", headOf(1)},
                     {"partner_contribute_value", 0},
                     {"is_agree_invite", 0},
                     {"house_kind", 1},
                     {"house_name", "甜蜜小屋"}};
  Value listed = couple;
  listed.update(Value{{"house_id", 7}, {"level", 3}, {"contribute_value", 520}});
  houses_->setHouses({listed}, 800);

  // Each room of the house and what the shop sells for it.
  const char* rooms[] = {"客厅", "卧室", "厨房", "书房", "浴室", "花园"};
  // Runs parallel to the room names: row n holds the two pieces for room n. Adding a room means
  // extending both arrays and the loop bound of 6.
  const char* pieces[][2] = {{"沙发", "电视"}, {"大床", "衣柜"}, {"冰箱", "餐桌"},
                             {"书架", "台灯"}, {"浴缸", "镜子"}, {"秋千", "花架"}};
  Value categories = Value::array();
  for (int room = 0; room < 6; ++room) {
    // This one id ties the category, its shop, its picture file and its furniture ids together, so
    // the shop stored below is found under the category that the detail page lists.
    const std::string id = std::to_string(room + 1);
    const std::string picture = pictureUrl("furniture_" + id + ".png");
    categories.push_back({{"category_id", id}, {"category_name", rooms[room]}, {"sort", room + 1}, {"image_path", picture}});
    std::vector<Value> shop;
    for (int piece = 0; piece < 2; ++piece) {
      // For the third room's second piece (room 2, piece 1) this gives id "f32" at 60 + 40 + 40 =
      // 140 coins. Prices run from 60 to 200.
      shop.push_back({{"furniture_id", "f" + id + std::to_string(piece + 1)},
                      {"name", pieces[room][piece]},
                      {"coin_price", 60 + 40 * piece + 20 * room},
                      {"heart_price", 0},
                      {"is_temp_free", 0},
                      {"sort", piece + 1},
                      {"image_path", picture}});
    }
    houses_->setShop(id, std::move(shop));
  }
  Value detail = couple;
  detail.update(Value{{"house_level", 3}, {"category_list", categories}});
  // Stored under the text form of the house_id 7 given in the list above; the sign-in data below
  // uses the same key.
  houses_->setDetail("7", detail);
  houses_->setSignInfo("7", {{"level_up_coin_count", 300},
                             {"level", 3},
                             {"level_exp", 40},
                             {"max_level_exp", 100},
                             {"creator_id", std::stoll(own().id)},
                             {"creator_nick_name", own().nickName},
                             {"creator_head_image", headOf(0)},
                             {"partner_id", std::stoll(partner.id)},
                             {"partner_nick_name", partner.nickName},
                             {"partner_head_image", headOf(1)}});
  houses_->setInviteCount(1);
}

void DemoWorld::fillEconomy() {
  std::vector<Value> gifts;
  std::map<std::string, PeopleHandlers::GiftPrice> prices;
  for (const DemoGift& gift : kGifts) {
    gifts.push_back({{"id", gift.id},
                     {"gift_name", gift.name},
                     {"gift_code", "gift_" + std::to_string(gift.id)},
                     {"price", gift.price}});
    // Keyed by the id as text, while the gift list carries it as a number. Filling both in one
    // loop keeps the listed price and the price table in step.
    prices[std::to_string(gift.id)] = {static_cast<double>(gift.price), gift.name};
  }
  economy_->setGifts(gifts);
  people_->setGiftPrices(std::move(prices));
  std::vector<Value> received;
  for (std::size_t i = 1; i <= 6; ++i) {
    const demo::DemoPerson& sender = demo::kDemoPeople[i];
    // The modulo keeps the index inside the table if more senders are added. Index 1 picks the
    // second gift, since the table counts from 0 and gift ids from 1.
    const DemoGift& gift = kGifts[i % std::size(kGifts)];
    // The sender's index also forms the date and minute, so 3 gives "2016-03-03 20:13:00". It must
    // stay a single digit, or the text stops being a valid date.
    received.push_back({{"sender_id", sender.id},
                        {"sender_nick_name", sender.nickName},
                        {"gift_name", gift.name},
                        {"gift_code", "gift_" + std::to_string(gift.id)},
                        {"gift_count", static_cast<int>(i)},
                        {"send_time", "2016-03-0" + std::to_string(i) + " 20:1" + std::to_string(i) + ":00"},
                        {"sender_head_image", headOf(i)}});
  }
  economy_->setReceivedGifts(received);
  // Written newest first, the order the ledger keeps. The balance is handed over separately, not
  // summed from the rows, and uses the same constant as fillPeople so that both settings agree.
  economy_->setCoinRecords({{{"title", "通话"}, {"time", daysAgo(1)}, {"coin_count", -60}},
                            {{"title", "送礼物"}, {"time", daysAgo(2)}, {"coin_count", -52}},
                            {{"title", "充值"}, {"time", daysAgo(3)}, {"coin_count", 1000}}},
                           kStartingCoins);
  economy_->setPointsRecords({{{"title", "通话收入"}, {"time", daysAgo(1)}, {"coin_count", 30}},
                              {{"title", "收到礼物"}, {"time", daysAgo(2)}, {"coin_count", 26}}});
}

}  // namespace demo
