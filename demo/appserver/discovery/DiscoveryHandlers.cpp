/*
 * Answers profile, personality type, new bottle, ranking and shake requests on a loopback server
 * from tables the test fills. Installing binds each path to one answer method through a shared
 * wrapper that lets a scripted reply go first. Setters and answers share one mutex, and only
 * shakes use something up: the account's daily count and the queued wins.
 */
#include "demo/appserver/discovery/DiscoveryHandlers.h"

#include "demo/appserver/CoinLedger.h"

namespace demo {

namespace {

const char* const kRankingPaths[] = {"/velqo/todaycharmranklist", "/velqo/allcharmranklist",
                                     "/velqo/todayhouseranklist", "/velqo/allhouseranklist"};

}  // namespace

// The lambda owns a reference to the handlers, so they outlive the caller's pointer while the
// server keeps the lambda. A scripted shake skips the answer method and so costs neither a shake
// nor a queued win.
void DiscoveryHandlers::on(const std::shared_ptr<DiscoveryHandlers>& handlers, LoopbackAppServer& server,
                           const std::string& path, ServerReply (DiscoveryHandlers::*answer)(const ServerRequest&)) {
  server.on(path, [handlers, path, answer](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(path)) return *scripted;
    return ((*handlers).*answer)(request);
  });
}

std::shared_ptr<DiscoveryHandlers> DiscoveryHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<DiscoveryHandlers>();
  on(handlers, server, kUserTypeListPath, &DiscoveryHandlers::answerUserTypes);
  on(handlers, server, kFriendInfoPath, &DiscoveryHandlers::answerFriendInfo);
  on(handlers, server, kNewBottleInfoPath, &DiscoveryHandlers::answerNewBottleInfo);
  for (const char* path : kRankingPaths) on(handlers, server, path, &DiscoveryHandlers::answerRanking);
  on(handlers, server, kShakePath, &DiscoveryHandlers::answerShake);
  return handlers;
}

void DiscoveryHandlers::setTypes(const std::string& sex, std::vector<foundation::Value> types) {
  std::lock_guard lock(mutex_);
  types_[sex] = std::move(types);
}

void DiscoveryHandlers::addUser(const std::string& userId) {
  std::lock_guard lock(mutex_);
  users_.insert(userId);
}

void DiscoveryHandlers::setNewBottleCount(const foundation::Value& count) {
  std::lock_guard lock(mutex_);
  newBottleCount_ = count;
}

void DiscoveryHandlers::setRanking(const std::string& path, const std::string& sex,
                                   std::vector<foundation::Value> items) {
  std::lock_guard lock(mutex_);
  rankings_[{path, sex}] = std::move(items);
}

void DiscoveryHandlers::queueShake(foundation::Value win) {
  std::lock_guard lock(mutex_);
  shakeWins_.push_back(std::move(win));
}

ServerReply DiscoveryHandlers::answerUserTypes(const ServerRequest& request) {
  const std::string sex = request.param("sex");
  std::lock_guard lock(mutex_);
  foundation::Value types = foundation::Value::array();
  // operator[] adds an empty entry for a sex that was never set, which gives an empty "types" and
  // makes this read a write that needs the lock.
  for (const auto& type : types_[sex]) types.push_back(type);
  foundation::Value item{{"sex", foundation::intValue(foundation::Value(sex))}, {"types", std::move(types)}};
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", foundation::Value::array({std::move(item)})}});
}

ServerReply DiscoveryHandlers::answerFriendInfo(const ServerRequest& request) {
  const std::string id = request.param("user_id");
  std::lock_guard lock(mutex_);
  if (!users_.contains(id)) return ServerReply::json({{"result", 0}, {"msg", "用户不存在"}});
  // A user known only through addUser gets these defaults: id "7" answers the nickname "用户7".
  foundation::Value answer{{"result", 1}, {"msg", "成功"}, {"user_id", id}, {"nick_name", "用户" + id}};
  if (auto found = friendInfos_.find(id); found != friendInfos_.end()) {
    // Profile keys are laid over the defaults, so a "nick_name" or even a "result" in the profile
    // wins.
    for (const auto& [key, value] : found->second.items()) answer[key] = value;
  }
  return ServerReply::json(answer);
}

void DiscoveryHandlers::setFriendInfo(const std::string& userId, foundation::Value profile) {
  std::lock_guard lock(mutex_);
  // answerFriendInfo checks users_ first, so a profile without this entry would be answered as
  // unknown.
  users_.insert(userId);
  friendInfos_[userId] = std::move(profile);
}

ServerReply DiscoveryHandlers::answerNewBottleInfo(const ServerRequest&) {
  std::lock_guard lock(mutex_);
  foundation::Value reply{{"result", 1}, {"msg", "成功"}};
  // A null count leaves the key out of the answer, while the initial 0 is sent as a number.
  if (!newBottleCount_.is_null()) reply["new_bottle_count"] = newBottleCount_;
  return ServerReply::json(reply);
}

ServerReply DiscoveryHandlers::answerRanking(const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  foundation::Value items = foundation::Value::array();
  // The key is the request's path with its "sex" text, so setRanking must use exactly the same
  // pair; otherwise the items are empty.
  for (const auto& item : rankings_[{request.path, request.param("sex")}]) items.push_back(item);
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", std::move(items)}});
}

ServerReply DiscoveryHandlers::answerShake(const ServerRequest& request) {
  const std::string account = CoinLedger::sessionUserOf(request);
  std::lock_guard lock(mutex_);
  int& shakes = shakesToday_[account];
  // With kShakesPerDay at 3, counts 0, 1 and 2 pass and the fourth shake is refused before it can
  // consume a win. Nothing in the class resets the count.
  if (shakes >= kShakesPerDay) return ServerReply::json({{"result", kNoShakesLeft}, {"msg", ""}});
  ++shakes;
  foundation::Value reply{{"result", 1}, {"msg", "成功"}, {"kind", 1}, {"coin_count", 0}};
  if (!shakeWins_.empty()) {
    // The oldest win replaces the default kind and coin_count. The queue is shared by all
    // accounts, so whoever shakes next gets it.
    for (const auto& [key, value] : shakeWins_.front().items()) reply[key] = value;
    shakeWins_.erase(shakeWins_.begin());
  }
  return ServerReply::json(reply);
}

}  // namespace demo
