/*
 * Answers the apprentice list copied out under the mutex, unless a scripted reply waits for the
 * path, which goes out first and leaves the list alone. The route's lambda shares ownership of the
 * handlers, so they live while the server keeps it.
 */
#include "demo/appserver/economy/MentoringHandlers.h"

namespace demo {

std::shared_ptr<MentoringHandlers> MentoringHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<MentoringHandlers>();
  server.on(kApprenticesPath, [handlers](const ServerRequest&) {
    if (auto scripted = handlers->script_.take(kApprenticesPath)) return *scripted;
    return handlers->answer();
  });
  return handlers;
}

void MentoringHandlers::setApprentices(std::vector<foundation::Value> users) {
  std::lock_guard lock(mutex_);
  apprentices_ = std::move(users);
}

ServerReply MentoringHandlers::answer() {
  std::lock_guard lock(mutex_);
  foundation::Value users = foundation::Value::array();
  for (const auto& user : apprentices_) users.push_back(user);
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"users", std::move(users)}});
}

}  // namespace demo
