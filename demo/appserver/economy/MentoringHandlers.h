#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The apprentices of the application server, installed on a LoopbackAppServer:
// "velqo/myapprenticelist" answers the whole list of the user's apprentices as "users". Tests
// fill the list, script the next answer or hold a request until released.
//
//   auto mentoring = MentoringHandlers::install(*server);
//   mentoring->setApprentices({{{"user_id", 7}, {"nick_name", "小红"}, {"sex", 2}}});
//
// Handlers run on the server's threads: everything here is thread-safe.
class MentoringHandlers {
 public:
  static constexpr const char* kApprenticesPath = "velqo/myapprenticelist";

  static std::shared_ptr<MentoringHandlers> install(LoopbackAppServer& server);

  void setApprentices(std::vector<foundation::Value> users);

  void scriptNext(ServerReply reply) { script_.scriptNext(kApprenticesPath, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext() { return script_.holdNext(kApprenticesPath); }

 private:
  ServerReply answer();

  std::mutex mutex_;
  std::vector<foundation::Value> apprentices_;
  ScriptedReplies script_;
};

}  // namespace demo
