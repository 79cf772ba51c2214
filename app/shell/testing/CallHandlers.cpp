/*
 * Answers the call status and random match requests of a loopback server, for tests and the demo.
 * A reply scripted for a path is used first; otherwise the answer comes from the paid minutes,
 * queued matches and open calls kept here. One mutex guards that state, since tests set it while
 * the server answers.
 */
#include "app/shell/testing/CallHandlers.h"

namespace app::testing {

std::shared_ptr<CallHandlers> CallHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<CallHandlers>();
  server.on(kStatusReportPath, [handlers](const ServerRequest& request) {
    // A scripted reply bypasses answerStatusReport, so that request is not recorded and opens or
    // closes no call.
    if (auto scripted = handlers->script_.take(kStatusReportPath)) return *scripted;
    return handlers->answerStatusReport(request);
  });
  server.on(kRandomPhonePath, [handlers](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(kRandomPhonePath)) return *scripted;
    return handlers->answerRandomPhone(request);
  });
  // The server's callbacks hold the object too, so a caller may discard this pointer.
  return handlers;
}

void CallHandlers::setPaidMinutes(const std::string& caller, int64_t minutes) {
  std::lock_guard lock(mutex_);
  paidMinutes_[caller] = minutes;
}

void CallHandlers::queueMatch(foundation::Value match) {
  std::lock_guard lock(mutex_);
  matches_.push_back(std::move(match));
}

std::vector<std::string> CallHandlers::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

ServerReply CallHandlers::answerStatusReport(const ServerRequest& request) {
  const std::string caller = request.param("from_user_id");
  const std::string pair = caller + " -> " + request.param("to_user_id");
  const std::string status = request.param("status");
  std::lock_guard lock(mutex_);
  reports_.push_back(pair + " " + status);
  auto open = openCalls_.find(pair);
  // The pair is directional and keeps its chat id until status 3. Repeated reports from A to B
  // share one id, while B to A gets its own.
  if (open == openCalls_.end()) open = openCalls_.emplace(pair, std::to_string(nextChatId_++)).first;
  foundation::Value reply{{"result", 1}, {"chat_id", open->second}, {"msg", "成功"}};
  if (status == "1") {
    // find leaves the map unchanged for an unknown caller, who gets the default instead of a zero.
    const auto paid = paidMinutes_.find(caller);
    reply["seconds"] = paid == paidMinutes_.end() ? kDefaultPaidMinutes : paid->second;
  }
  // Erased last, because the reply above reads the id through this iterator. The next report for
  // the pair then starts a new id.
  if (status == "3") openCalls_.erase(open);
  return ServerReply::json(reply);
}

ServerReply CallHandlers::answerRandomPhone(const ServerRequest& /*request*/) {
  std::lock_guard lock(mutex_);
  // An empty queue still answers with success, but without a match. Queued matches are handed out
  // once each, oldest first.
  if (matches_.empty()) return ServerReply::json({{"result", 1}, {"queue_length", 1}});
  foundation::Value match = std::move(matches_.front());
  matches_.erase(matches_.begin());
  return ServerReply::json(match);
}

}  // namespace app::testing
