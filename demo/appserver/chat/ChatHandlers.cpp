/*
 * Answers the chat screen's permission, sensitive-word, report and save requests on a loopback
 * server. Each request takes a scripted answer for its path if there is one, and is otherwise
 * answered under the mutex from what the test stored.
 */
#include "demo/appserver/chat/ChatHandlers.h"

namespace demo {

std::shared_ptr<ChatHandlers> ChatHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<ChatHandlers>();
  for (const char* path :
       {kChatPowerPath, kSensitiveWordsPath, kChatReportPath, kSaveSensitivePath}) {
    server.on(path, [handlers, path](const ServerRequest& request) {
      if (auto scripted = handlers->script_.take(path)) return *scripted;
      return handlers->answer(path, request);
    });
  }
  return handlers;
}

void ChatHandlers::setChatPower(const std::string& peer, foundation::Value power) {
  std::lock_guard lock(mutex_);
  powers_[peer] = std::move(power);
}

void ChatHandlers::setSensitiveConfig(std::string config) {
  std::lock_guard lock(mutex_);
  sensitiveConfig_ = std::move(config);
}

ServerReply ChatHandlers::answer(const std::string& path, const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  const std::string peer = request.param("user_id");
  if (path == kChatPowerPath) {
    foundation::Value reply = foundation::Value::object();
    // The stored permission is copied, so writing "result" below leaves powers_ unchanged.
    if (auto found = powers_.find(peer); found != powers_.end()) reply = found->second;
    // Set after the copy, so 1 replaces any "result" the stored permission carries.
    reply["result"] = 1;
    return ServerReply::json(reply);
  }
  if (path == kSensitiveWordsPath) return ServerReply::json({{"result", 1}, {"config", sensitiveConfig_}});
  return ServerReply::json({{"result", 1}});
}

}  // namespace demo
