/*
 * Keeps guards, follows, the blacklist, reports and switches in memory and answers the requests
 * that read or change them. install binds each path to a member function through on, which lets a
 * scripted reply go first. The handler's own tables are guarded by one mutex, while coins live in
 * a CoinLedger that other handlers may share. Getters return copies, so a test can inspect them
 * while requests go on.
 */
#include "demo/appserver/discovery/PeopleHandlers.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

namespace demo {

namespace {

ServerReply peopleSuccess() { return ServerReply::json({{"result", 1}, {"msg", "成功"}}); }

}  // namespace

std::shared_ptr<PeopleHandlers> PeopleHandlers::install(LoopbackAppServer& server,
                                                        std::shared_ptr<CoinLedger> ledger) {
  auto handlers = std::make_shared<PeopleHandlers>();
  // Set before any path is registered, so no request can reach answerSendGift with a null ledger_.
  handlers->ledger_ = ledger ? std::move(ledger) : std::make_shared<CoinLedger>();
  on(handlers, server, kGuardListPath, &PeopleHandlers::answerGuards);
  on(handlers, server, kFollowPath, &PeopleHandlers::answerFollow);
  on(handlers, server, kBlackUserPath, &PeopleHandlers::answerBlackUser);
  on(handlers, server, kBlackListPath, &PeopleHandlers::answerBlackList);
  on(handlers, server, kSendGiftPath, &PeopleHandlers::answerSendGift);
  on(handlers, server, kReportPath, &PeopleHandlers::answerReport);
  on(handlers, server, kSayHiPath, &PeopleHandlers::answerSwitch);
  on(handlers, server, kHideGuardPath, &PeopleHandlers::answerSwitch);
  return handlers;
}

void PeopleHandlers::on(const std::shared_ptr<PeopleHandlers>& handlers, LoopbackAppServer& server, const char* path,
                        Answer answer) {
  // The lambda holds a shared_ptr, so the handlers live as long as the registration. The path is
  // kept as a bare pointer, which is fine for the string constants passed by install.
  server.on(path, [handlers, path, answer](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(path)) return *scripted;
    return ((*handlers).*answer)(request);
  });
}

void PeopleHandlers::setGuards(const std::string& userId, std::vector<foundation::Value> guards) {
  std::lock_guard lock(mutex_);
  guards_[userId] = std::move(guards);
}

void PeopleHandlers::setListedUser(const std::string& userId, foundation::Value user) {
  std::lock_guard lock(mutex_);
  listedUsers_[userId] = std::move(user);
}

// Writes to the ledger, not to a field here, so every handler sharing that ledger sees the new
// balance.
void PeopleHandlers::setCoins(long long coins) {
  ledger_->setBalance(ledger_->defaultAccount(), CoinLedger::Purse::Coins, static_cast<double>(coins));
}

void PeopleHandlers::setGiftPrices(std::map<std::string, GiftPrice> prices) {
  std::lock_guard lock(mutex_);
  giftPrices_ = std::move(prices);
}

std::set<std::string> PeopleHandlers::follows() const {
  std::lock_guard lock(mutex_);
  return follows_;
}

std::vector<std::string> PeopleHandlers::blacklist() const {
  std::lock_guard lock(mutex_);
  return blacklist_;
}

std::vector<foundation::Value> PeopleHandlers::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

std::map<std::string, std::string> PeopleHandlers::switches() const {
  std::lock_guard lock(mutex_);
  return switches_;
}

ServerReply PeopleHandlers::answerGuards(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  foundation::Value items = foundation::Value::array();
  // A user without guards gets an empty array; the lookup also leaves an empty entry for that id
  // in guards_.
  for (const auto& guard : guards_[request.param("user_id")]) items.push_back(guard);
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", items}});
}

ServerReply PeopleHandlers::answerFollow(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  // Any "type" other than "1" unfollows. Repeating either request changes nothing, as follows_ is
  // a set.
  if (request.param("type") == "1") {
    follows_.insert(request.param("user_id"));
  } else {
    follows_.erase(request.param("user_id"));
  }
  return peopleSuccess();
}

ServerReply PeopleHandlers::answerBlackUser(const ServerRequest& request) {
  const std::string id = request.param("user_id");
  std::lock_guard lock(mutex_);
  // Removing the id first serves both kinds of request and keeps the list free of duplicates.
  // Adding an id again moves it to the end: [7, 8] plus 7 becomes [8, 7].
  std::erase(blacklist_, id);
  if (request.param("kind") == "1") blacklist_.push_back(id);
  return peopleSuccess();
}

ServerReply PeopleHandlers::answerBlackList(const ServerRequest&) {
  std::lock_guard lock(mutex_);
  foundation::Value users = foundation::Value::array();
  for (const auto& id : blacklist_) {
    auto found = listedUsers_.find(id);
    // A blacklisted id that setListedUser never described is still answered, with its "user_id"
    // alone.
    users.push_back(found != listedUsers_.end() ? found->second : foundation::Value{{"user_id", id}});
  }
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"users", users}});
}

ServerReply PeopleHandlers::answerSendGift(const ServerRequest& request) {
  // A negative count becomes 0, so a gift can't add coins to the balance by costing a negative
  // amount.
  const std::int64_t count = std::max<std::int64_t>(0, foundation::longLongValue(foundation::Value(request.param("count"))));
  // Stays at one coin and an empty name when the gift id has no price set.
  GiftPrice price;
  {
    // The lock covers only the price lookup; the copied price is then used for the ledger call
    // without holding mutex_.
    std::lock_guard lock(mutex_);
    if (const auto found = giftPrices_.find(request.param("gift_id")); found != giftPrices_.end()) price = found->second;
  }
  const std::string title = "赠送" + (price.name.empty() ? std::string("礼物") : price.name) + "x" + std::to_string(count);
  // Three gifts at 10 coins ask the ledger for 30, under a title ending in "x3". When spend
  // refuses, the reply is the coins-short result.
  if (!ledger_->spend(ledger_->accountOf(request), CoinLedger::Purse::Coins, price.coins * static_cast<double>(count),
                      title)) {
    return ServerReply::json({{"result", kResultCoinsShort}, {"msg", "金币不足"}});
  }
  return peopleSuccess();
}

ServerReply PeopleHandlers::answerReport(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  reports_.push_back(foundation::Value{{"user_id", request.param("user_id")}, {"desc", request.param("desc")}});
  return ServerReply::json({{"result", 1}, {"msg", kReportText}});
}

ServerReply PeopleHandlers::answerSwitch(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  // Two paths share this method and differ only in the parameter that carries the value. It is
  // stored under the path as received, without checking it.
  const std::string key = request.path == kSayHiPath ? "is_send_active_msg" : "is_hide";
  switches_[request.path] = request.param(key);
  return peopleSuccess();
}

}  // namespace demo
