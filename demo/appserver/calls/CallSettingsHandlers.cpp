/*
 * Serves the call settings and the random-call list of a loopback server from one shared object.
 * Installing registers a handler per path; a handler tries the scripted answer first and falls
 * back to the stored state. Tests read and fill that state under the mutex the answers take.
 */
#include "demo/appserver/calls/CallSettingsHandlers.h"

namespace demo {

std::shared_ptr<CallSettingsHandlers> CallSettingsHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<CallSettingsHandlers>();
  for (const char* path : {kEvaluatePath, kSetPricePath, kSetHarassPath, kInCallListPath}) {
    server.on(path, [handlers, path = std::string(path)](const ServerRequest& request) {
      // A scripted answer returns before answer() runs, so that request records no evaluation,
      // price or harass state.
      if (auto scripted = handlers->script_.take(path)) return *scripted;
      return handlers->answer(path, request);
    });
  }
  return handlers;
}

void CallSettingsHandlers::setPairs(foundation::Value pairs) {
  std::lock_guard lock(mutex_);
  pairs_ = std::move(pairs);
}

std::vector<std::string> CallSettingsHandlers::evaluations() const {
  std::lock_guard lock(mutex_);
  return evaluations_;
}

std::string CallSettingsHandlers::price() const {
  std::lock_guard lock(mutex_);
  return price_;
}

std::string CallSettingsHandlers::harass() const {
  std::lock_guard lock(mutex_);
  return harass_;
}

ServerReply CallSettingsHandlers::answer(const std::string& path, const ServerRequest& request) {
  std::lock_guard lock(mutex_);
  foundation::Value reply{{"result", 1}, {"msg", "成功"}};
  if (path == kEvaluatePath) {
    evaluations_.push_back(request.param("chat_id") + " " + request.param("eval"));
  } else if (path == kSetPricePath) {
    price_ = request.param("coin_count");
  } else if (path == kSetHarassPath) {
    harass_ = request.param("harass");
  } else {
    // Only the list path is left here; a path added to install() needs its own branch or it
    // answers the pairs.
    reply["chating_list"] = pairs_;
  }
  return ServerReply::json(reply);
}

}  // namespace demo
