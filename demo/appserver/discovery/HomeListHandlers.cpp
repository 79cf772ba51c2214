/*
 * Answers a filtered, paged user list and a banner configuration out of data the setters replace
 * whole. Each registered lambda tries the scripted reply first and only then its answer method.
 * One mutex guards both the users and the configuration.
 */
#include "demo/appserver/discovery/HomeListHandlers.h"

#include <algorithm>

namespace demo {

std::shared_ptr<HomeListHandlers> HomeListHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<HomeListHandlers>();
  server.on(kUserListPath, [handlers](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(kUserListPath)) return *scripted;
    return handlers->answerUserList(request);
  });
  server.on(kNoticeConfigPath, [handlers](const ServerRequest&) {
    if (auto scripted = handlers->script_.take(kNoticeConfigPath)) return *scripted;
    return handlers->answerNoticeConfig();
  });
  return handlers;
}

void HomeListHandlers::setUsers(std::vector<foundation::Value> users) {
  std::lock_guard lock(mutex_);
  users_ = std::move(users);
}

void HomeListHandlers::setNotice(const foundation::Value& config) {
  std::lock_guard lock(mutex_);
  notice_ = config;
}

ServerReply HomeListHandlers::answerUserList(const ServerRequest& request) {
  const std::string sex = request.param("sex");
  const std::string type = request.param("user_type_id");
  const int page = std::max(1, foundation::intValue(foundation::Value(request.param("page"))));
  std::vector<foundation::Value> matching;
  {
    std::lock_guard lock(mutex_);
    for (const auto& user : users_) {
      // Filtering comes before paging, so a page counts matching users only. Values are compared
      // as text because the request's parameters are strings.
      if ((sex == "1" || sex == "2") && foundation::textOf(foundation::get(user, "sex")) != sex) continue;
      if (request.has("user_type_id") && foundation::textOf(foundation::get(user, "user_type_id")) != type) continue;
      matching.push_back(user);
    }
  }
  foundation::Value listed = foundation::Value::array();
  // With 23 matches, page 3 covers indexes 20 to 22.
  const auto first = static_cast<std::size_t>(page - 1) * kPageSize;
  for (std::size_t i = first; i < matching.size() && i < first + kPageSize; ++i) {
    foundation::Value user = matching[i];
    // Erasing by key throws on a value that is not an object. Only the copy loses the field;
    // users_ keeps it for the next request's filter.
    if (user.is_object()) user.erase("user_type_id");
    listed.push_back(std::move(user));
  }
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"users", std::move(listed)}});
}

ServerReply HomeListHandlers::answerNoticeConfig() {
  std::lock_guard lock(mutex_);
  // The configuration travels as a string inside "msg", not as a nested object. With replace,
  // invalid UTF-8 becomes a replacement character where dump would otherwise throw.
  return ServerReply::json({{"result", 1}, {"msg", notice_.dump(-1, ' ', false, foundation::Value::error_handler_t::replace)}});
}

}  // namespace demo
