/*
 * Serves three user lists with one handler body, using the request path as the key of the table. A
 * scripted reply goes out first; otherwise answer cuts one page from what setUsers stored under
 * that path. The mutex guards the tables, since a test may refill one while requests run.
 */
#include "demo/appserver/discovery/FriendListHandlers.h"

#include <algorithm>

namespace demo {

std::shared_ptr<FriendListHandlers> FriendListHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<FriendListHandlers>();
  for (const char* path : {kFriendsPath, kFollowsPath, kFansPath}) {
    server.on(path, [handlers, path](const ServerRequest& request) {
      if (auto scripted = handlers->script_.take(path)) return *scripted;
      return handlers->answer(path, request);
    });
  }
  return handlers;
}

void FriendListHandlers::setUsers(const std::string& path, std::vector<foundation::Value> users) {
  std::lock_guard lock(mutex_);
  users_[path] = std::move(users);
}

ServerReply FriendListHandlers::answer(const std::string& path, const ServerRequest& request) {
  const int page = std::max(1, foundation::intValue(foundation::Value(request.param("page"))));
  foundation::Value listed = foundation::Value::array();
  {
    std::lock_guard lock(mutex_);
    const auto& users = users_[path];
    // Pages count from 1: with 12 users, page 2 starts at index 10 and answers two; a later page
    // is an empty array.
    const auto first = static_cast<std::size_t>(page - 1) * kPageSize;
    for (std::size_t i = first; i < users.size() && i < first + kPageSize; ++i) listed.push_back(users[i]);
  }
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"users", std::move(listed)}});
}

}  // namespace demo
