#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The friend lists of the application server, installed on a LoopbackAppServer: friends
// ("velqo/friendlist"), follows ("/velqo/favoritelist") and fans ("/velqo/fanslist"), each
// paging through its own table of users, kPageSize a page. Tests fill the tables, script the
// next answer of a path or hold a request until released.
//
//   auto friends = FriendListHandlers::install(*server);
//   friends->setUsers(FriendListHandlers::kFansPath, {{{"user_id", 7}, {"nick_name", "小红"}}});
//
// Handlers run on the server's threads: everything here is thread-safe.
class FriendListHandlers {
 public:
  static constexpr const char* kFriendsPath = ::kFriendListPath;
  static constexpr const char* kFollowsPath = "/velqo/favoritelist";
  static constexpr const char* kFansPath = "/velqo/fanslist";
  static constexpr int kPageSize = 10;

  static std::shared_ptr<FriendListHandlers> install(LoopbackAppServer& server);

  // The users that list answers, in order.
  void setUsers(const std::string& path, std::vector<foundation::Value> users);

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  ServerReply answer(const std::string& path, const ServerRequest& request);

  std::mutex mutex_;
  std::map<std::string, std::vector<foundation::Value>> users_;
  ScriptedReplies script_;
};

}  // namespace demo
