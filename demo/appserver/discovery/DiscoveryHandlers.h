#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The finding side of the application server, installed on a LoopbackAppServer:
// - "/velqo/usertypelist" answers the personality types of the asked "sex" as one item;
// - "velqo/friendinfo/" answers a known "user_id" with result 1 (and its profile keys) and an
//   unknown one with 0;
// - "/velqo/newbottleinfo" answers the count of new drift bottles;
// - the four ranking paths answer the ranking stored for the path and "sex" ("" for none);
// - "/velqo/shake" answers the next queued win (coins, or a coupon) while the asking account's
//   kShakesPerDay last (the session user's, else those of a test's one user), then 223 with an
//   empty "msg"; a win of nothing when none is queued.
// Tests fill the tables, script the next answer of a path or hold a request until released.
//
//   auto finding = DiscoveryHandlers::install(*server);
//   finding->setRanking("/velqo/allcharmranklist", "2", {{{"user_id", 7}, {"sort", 1}}});
//   finding->queueShake({{"kind", 1}, {"coin_count", 5}});
//
// Handlers run on the server's threads: everything here is thread-safe.
class DiscoveryHandlers {
 public:
  static constexpr const char* kUserTypeListPath = "/velqo/usertypelist";
  static constexpr const char* kFriendInfoPath = ::kFriendInfoPath;
  static constexpr const char* kNewBottleInfoPath = "/velqo/newbottleinfo";
  static constexpr const char* kShakePath = ::kShakePath;
  static constexpr int kShakesPerDay = 3;
  static constexpr int kNoShakesLeft = 223;

  // Installs every handler; they keep the returned object alive as long as the server.
  static std::shared_ptr<DiscoveryHandlers> install(LoopbackAppServer& server);

  // The types of one sex ("1" or "2"): {"id", "title"} dictionaries.
  void setTypes(const std::string& sex, std::vector<foundation::Value> types);
  void addUser(const std::string& userId);
  // A known user whose "velqo/friendinfo/" answer carries these profile keys too.
  void setFriendInfo(const std::string& userId, foundation::Value profile);
  void setNewBottleCount(const foundation::Value& count);
  void setRanking(const std::string& path, const std::string& sex, std::vector<foundation::Value> items);
  // The next shake within the day's limit answers result 1 with these keys added.
  void queueShake(foundation::Value win);

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

  ServerReply answerUserTypes(const ServerRequest& request);
  ServerReply answerFriendInfo(const ServerRequest& request);
  ServerReply answerNewBottleInfo(const ServerRequest& request);
  ServerReply answerRanking(const ServerRequest& request);
  ServerReply answerShake(const ServerRequest& request);

 private:
  static void on(const std::shared_ptr<DiscoveryHandlers>& handlers, LoopbackAppServer& server, const std::string& path,
                 ServerReply (DiscoveryHandlers::*answer)(const ServerRequest&));

  std::mutex mutex_;
  std::map<std::string, std::vector<foundation::Value>> types_;
  std::set<std::string> users_;
  std::map<std::string, foundation::Value> friendInfos_;
  foundation::Value newBottleCount_ = 0;
  std::map<std::pair<std::string, std::string>, std::vector<foundation::Value>> rankings_;
  std::vector<foundation::Value> shakeWins_;
  std::map<std::string, int> shakesToday_;  // by session user, "" for none
  ScriptedReplies script_;
};

}  // namespace demo
