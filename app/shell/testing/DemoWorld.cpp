/*
 * Fills a loopback server with a small made-up world so that the app can run without a real one.
 * install first registers the pictures and the handlers for each area, then the fill methods load
 * them with people, rankings, bottles, houses and gifts. Most of the data derives from the demo
 * people table by index, so the same person looks alike across screens. Entry 0 is the signed-in
 * user and is left out of the lists of other people.
 */
#include "app/shell/testing/DemoWorld.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/DemoPeople.h"
#include "app/shell/testing/AccountHandlers.h"
#include "app/shell/testing/AlbumHandlers.h"
#include "app/shell/testing/CallHandlers.h"
#include "app/shell/testing/CallSettingsHandlers.h"
#include "app/shell/testing/ChatHandlers.h"
#include "app/shell/testing/DiscoveryHandlers.h"
#include "app/shell/testing/DriftBottleHandlers.h"
#include "app/shell/testing/EconomyHandlers.h"
#include "app/shell/testing/FriendListHandlers.h"
#include "app/shell/testing/HomeListHandlers.h"
#include "app/shell/testing/HouseHandlers.h"
#include "app/shell/testing/MentoringHandlers.h"
#include "app/shell/testing/PeopleHandlers.h"
#include "app/shell/testing/ProfileHandlers.h"
#include "app/shell/testing/SelfCentreHandlers.h"
#include "app/shell/testing/VipHandlers.h"
#include "platform/foundation/files.h"

namespace app::testing {
namespace {

using foundation::Value;

// headOf cycles through this many pictures, so the folder has to provide head_1.png to head_8.png.
constexpr std::size_t kHeadPictures = 8;

struct DemoGift {
  int id;
  const char* name;
  int price;
};
// The ids run from 1 in table order, and the gift codes in fillEconomy are built from them, so the
// shop list and the received gifts name a gift by the same code.
constexpr DemoGift kGifts[] = {{1, "玫瑰", 10},   {2, "棒棒糖", 20}, {3, "咖啡", 30},  {4, "蛋糕", 50},
                               {5, "香水", 100},  {6, "钻戒", 520},  {7, "跑车", 1000}, {8, "城堡", 1314}};

// The loops below that start at index 1 rely on the user being the first entry of the table.
const demo::DemoPerson& own() { return demo::kDemoPeople[0]; }

// Birthdays that give the demo's ages today, wherever the clock stands.
std::string birthdayOf(const demo::DemoPerson& person) {
  const auto today = std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
  // Using 1 January means the birthday has already come on any day of the year, so the difference
  // in years is the exact age: age 24 during 2025 gives 2001-01-01.
  return std::to_string(static_cast<int>(today.year()) - person.age) + "-01-01";
}

// The charm of a person in the rankings: a fixed spread, the first ones highest.
int charmOf(std::size_t index) { return 5200 - static_cast<int>(index) * 137; }

}  // namespace

std::unique_ptr<DemoWorld> DemoWorld::install(LoopbackAppServer& server, const std::string& picturesFolder) {
  std::unique_ptr<DemoWorld> world(new DemoWorld(server));
  world->servePictures(picturesFolder);
  world->accounts_ = AccountHandlers::install(server);
  // Takes the accounts just installed, and the VIP handlers below take this object's own profile,
  // so these three installs must keep their order.
  world->profiles_ = ProfileHandlers::install(server, world->accounts_);
  VipHandlers::install(server, world->profiles_->own());
  world->home_ = HomeListHandlers::install(server);
  world->discovery_ = DiscoveryHandlers::install(server);
  world->bottles_ = DriftBottleHandlers::install(server, own().id);
  world->houses_ = HouseHandlers::install(server);
  world->economy_ = EconomyHandlers::install(server);
  world->people_ = PeopleHandlers::install(server);
  AlbumHandlers::install(server, own().id);
  // The returned pointer can be dropped, because the callbacks registered on the server own the
  // handlers.
  CallHandlers::install(server);
  CallSettingsHandlers::install(server);
  ChatHandlers::install(server);
  MentoringHandlers::install(server);
  SelfCentreHandlers::install(server);
  // The fill methods use the handler pointers set above, so they run only after the installs.
  // People come first, which means the bottle handlers know the demo people before any bottle is
  // thrown.
  world->fillPeople();
  world->fillRankings();
  world->fillBottles();
  world->fillHouses();
  world->fillEconomy();
  return world;
}

// The host is joined directly with the path, so it has to end in a slash, and the server must have
// at least one host.
std::string DemoWorld::pictureUrl(const std::string& file) const { return server_.hosts()[0] + "pictures/" + file; }

std::string DemoWorld::headOf(std::size_t index) const {
  // Index 0 gives head_1.png, 7 gives head_8.png and 8 starts again at head_1.png.
  return pictureUrl("head_" + std::to_string(index % kHeadPictures + 1) + ".png");
}

void DemoWorld::servePictures(const std::string& folder) {
  std::error_code error;
  // With the error code, a missing folder yields an empty iteration instead of an exception, and
  // the world is then built without pictures.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    // The extension check is case-sensitive, so a file ending in .PNG is not served.
    if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
    const auto bytes = foundation::files::read(entry.path().string());
    // An unreadable file is skipped and not counted; the others are still served.
    if (!bytes) continue;
    // The callback keeps its own copy of the bytes, so requests never go back to the disk and
    // later changes to the folder have no effect.
    server_.on("pictures/" + entry.path().filename().string(),
               [picture = *bytes](const ServerRequest&) { return ServerReply::raw(picture, 200, "image/png"); });
    ++pictures_;
  }
}

void DemoWorld::fillPeople() {
  std::vector<Value> listed;
  std::vector<Value> friends;
  for (std::size_t i = 0; i < std::size(demo::kDemoPeople); ++i) {
    const demo::DemoPerson& person = demo::kDemoPeople[i];
    // The remainders spread the attributes over the table. Index 5 gets level 1, VIP 1 and the
    // travel and music tags, then charm level 6, distance 2550 and no authentication in the
    // profile below. The id must be numeric text, or stoll throws.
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
    // The account name is a fixed prefix plus the id without its first digit, so ids that differ
    // only in that digit would collide. Id 20004 gives the prefix followed by 0004.
    accounts_->addAccount("1380000" + std::string(person.id).substr(1), "123456", user);
    discovery_->addUser(person.id);
    // A copy, because the profile gains fields that the plain user record, reused for the lists
    // below, does not carry.
    Value profile = user;
    profile.update(Value{{"distance", 800 + 350 * static_cast<int>(i)},
                         {"charm_level", 1 + static_cast<int>(i % 6)},
                         {"Is_authened", i % 3 == 0 ? 1 : 0},
                         {"is_fans", 0},
                         {"could_call", 1},
                         {"chat_coin", 10},
                         {"is_in_my_black", 0},
                         {"audio_sign_visit_path", ""}});
    discovery_->setFriendInfo(person.id, profile);
    bottles_->addPerson(person.id, {person.nickName, headOf(i), person.sex, birthdayOf(person)});
    people_->setListedUser(person.id, user);
    // The signed-in user has an account and a profile by now, but must not turn up among the
    // people on the home page or among the friends.
    if (i == 0) continue;
    if (person.online) listed.push_back(user);
    // Indexes 1 to 6 become friends whether online or not, while the home list above takes only
    // those online.
    if (i <= 6) friends.push_back(user);
  }
  home_->setUsers(listed);
  auto friendLists = FriendListHandlers::install(server_);
  friendLists->setUsers(FriendListHandlers::kFriendsPath, friends);
  // Follows are people 1 to 3 and fans are people 3 to 6, so person 3 is in both lists. The
  // iterator arithmetic needs at least three friends, which means at least four people in the
  // table.
  friendLists->setUsers(FriendListHandlers::kFollowsPath, {friends.begin(), friends.begin() + 3});
  friendLists->setUsers(FriendListHandlers::kFansPath, {friends.begin() + 2, friends.end()});
  discovery_->setTypes("1", {{{"id", 11}, {"title", "阳光"}}, {{"id", 12}, {"title", "成熟稳重"}}});
  discovery_->setTypes("2", {{{"id", 21}, {"title", "温柔"}}, {{"id", 22}, {"title", "可爱"}}});
  discovery_->setNewBottleCount(2);

  const demo::DemoPerson& me = own();
  // The signed-in user's profile is written separately, since it carries coin balances that the
  // other people's records do not have.
  profiles_->setOwnProfile({{"user_id", std::stoll(me.id)},
                            {"nick_name", me.nickName},
                            {"sex", me.sex},
                            {"signature", me.sign},
                            {"head_image", headOf(0)},
                            {"birthday", birthdayOf(me)},
                            {"coin_count", 1888},
                            {"money_coin_count", 320},
                            {"charm_level", 3},
                            {"is_authened", 1},
                            {"vip_level", 1},
                            {"level", 4}});
}

void DemoWorld::fillRankings() {
  for (const char* sex : {"1", "2"}) {
    std::vector<Value> ranked;
    for (std::size_t i = 1; i < std::size(demo::kDemoPeople); ++i) {
      const demo::DemoPerson& person = demo::kDemoPeople[i];
      // The sex is a number in the table and text as a ranking key, so it is converted before
      // comparing; the comparison is by content, not by pointer.
      if (std::to_string(person.sex) != sex) continue;
      // Charm falls by 137 with each table index, so adding people in table order already ranks
      // them: index 1 has 5063 and index 2 has 4926. The sort value is read before the entry is
      // added, so it starts at 1 and has no gaps even where people of the other sex were passed
      // over.
      ranked.push_back({{"user_id", person.id},
                        {"nick_name", person.nickName},
                        {"head_image", headOf(i)},
                        {"charm", std::to_string(charmOf(i))},
                        {"sort", static_cast<int>(ranked.size()) + 1}});
    }
    // Today's list and the overall list get the same people in the same order.
    for (const char* path : {"/velqo/todaycharmranklist", "/velqo/allcharmranklist"}) {
      discovery_->setRanking(path, sex, ranked);
    }
    std::vector<Value> houses;
    const char* names[] = {"甜蜜小屋", "海边别墅", "森林木屋", "城市阁楼", "花园洋房"};
    for (int i = 0; i < 5; ++i) {
      // The five houses run from id 70 to 74, with kinds 1, 2, 3, 1, 2, contributions from 9000
      // down to 4600 and levels from 5 to 1. The names array must hold as many entries as the loop
      // takes.
      houses.push_back({{"house_kind", 1 + i % 3},
                        {"house_id", std::to_string(70 + i)},
                        {"contribute_value", std::to_string(9000 - i * 1100)},
                        {"sort", i + 1},
                        {"level", 5 - i},
                        {"house_name", names[i]}});
    }
    // Houses have no sex, yet the rankings are stored per sex key, so the same list is set under
    // both keys.
    for (const char* path : {"/velqo/todayhouseranklist", "/velqo/allhouseranklist"}) {
      discovery_->setRanking(path, sex, houses);
    }
  }
}

void DemoWorld::fillBottles() {
  bottles_->setPrices(10, 10);
  bottles_->setCoins(500);
  // The first argument is the id of a demo person; a new bottle should use an id that fillPeople
  // has registered.
  bottles_->throwIntoSea("20004", "有人在吗？今晚的星星好亮");
  bottles_->throwIntoSea("20010", "想找个人一起弹吉他");
  bottles_->throwIntoSea("20006", "漂到远方的瓶子，祝你开心");
  bottles_->addOwnBottle("第一次扔瓶子，你好呀", "20002", "你好，很高兴捡到你的瓶子");
  bottles_->addOwnBottle("周末有人去爬山吗", "", "");
}

void DemoWorld::fillHouses() {
  // House 7 is described in three places: here, in its detail and in its sign info. The id, the
  // level of 3 and the name have to agree, or the list and the house page would show different
  // houses.
  houses_->setHouses({{{"house_id", 7}, {"house_kind", 1}, {"level", 3}, {"creator_id", std::stoll(own().id)},
                       {"partner_id", 20001}, {"house_name", "甜蜜小屋"}}},
                     800);
  houses_->setDetail("7", {{"creator_id", own().id},
                           {"house_name", "甜蜜小屋"},
                           {"house_level", 3},
                           {"house_kind", 1},
                           {"creator_nick_name", own().nickName},
                           {"partner_id", 20001},
                           {"category_list", Value::array()}});
  houses_->setSignInfo("7", {{"level_up_coin_count", 300}, {"level", 3}});
  houses_->setInviteCount(1);
  // The same amount as coin_count in the user's own profile and the figure passed with the coin
  // records, so the balance agrees between screens.
  houses_->setCoins(1888);
}

void DemoWorld::fillEconomy() {
  std::vector<Value> gifts;
  for (const DemoGift& gift : kGifts) {
    gifts.push_back({{"id", gift.id},
                     {"gift_name", gift.name},
                     {"gift_code", "gift_" + std::to_string(gift.id)},
                     {"price", gift.price}});
  }
  economy_->setGifts(gifts);
  std::vector<Value> received;
  // Uses people 1 to 6, so the table needs at least seven entries, and the signed-in user is never
  // a sender.
  for (std::size_t i = 1; i <= 6; ++i) {
    const demo::DemoPerson& sender = demo::kDemoPeople[i];
    // Index 1 picks the second gift of the table and index 6 the seventh; the remainder keeps the
    // index valid if the loop grows or the table shrinks.
    const DemoGift& gift = kGifts[i % std::size(kGifts)];
    // The index is also pasted into the send time as a single digit, so sender 3 gives 2016-03-03
    // 20:13:00. An index of 10 or more would produce a malformed date.
    received.push_back({{"sender_id", sender.id},
                        {"sender_nick_name", sender.nickName},
                        {"gift_name", gift.name},
                        {"gift_code", "gift_" + std::to_string(gift.id)},
                        {"gift_count", static_cast<int>(i)},
                        {"send_time", "2016-03-0" + std::to_string(i) + " 20:1" + std::to_string(i) + ":00"},
                        {"sender_head_image", headOf(i)}});
  }
  economy_->setReceivedGifts(received);
  // Income is positive and spending negative, so the sign alone tells the two kinds of record
  // apart.
  economy_->setCoinRecords({{{"title", "充值"}, {"time", "2016-03-01 10:00:00"}, {"coin_count", 1000}},
                            {{"title", "送礼物"}, {"time", "2016-03-02 21:30:00"}, {"coin_count", -52}},
                            {{"title", "通话"}, {"time", "2016-03-03 22:05:00"}, {"coin_count", -60}}},
                           1888);
  economy_->setPointsRecords({{{"title", "收到礼物"}, {"time", "2016-03-02 21:30:00"}, {"coin_count", 26}},
                              {{"title", "通话收入"}, {"time", "2016-03-03 22:05:00"}, {"coin_count", 30}}});
}

}  // namespace app::testing
