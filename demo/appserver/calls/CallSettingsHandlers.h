#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "platform/foundation/value.h"

namespace demo {

// The application server's side of the call settings and the random-call tab, installed on a
// LoopbackAppServer:
// - "velqo/evalchat" keeps every evaluation as "chat_id eval";
// - "velqo/setchatcoin" keeps the price ("coin_count") and "/velqo/setupharass" the
//   anti-harassment state ("harass"), each the last one sent;
// - "velqo/chatinguserlist" answers the pairs in a call the test set (none unless set).
// Each answers result 1. Tests script the next answer of a path as with the other handlers.
// Thread-safe.
class CallSettingsHandlers {
 public:
  static constexpr const char* kEvaluatePath = "velqo/evalchat";
  static constexpr const char* kSetPricePath = "velqo/setchatcoin";
  static constexpr const char* kSetHarassPath = "/velqo/setupharass";
  static constexpr const char* kInCallListPath = ::kInCallListPath;

  static std::shared_ptr<CallSettingsHandlers> install(LoopbackAppServer& server);

  // The "chating_list" entries to answer.
  void setPairs(foundation::Value pairs);
  std::vector<std::string> evaluations() const;
  // "" until one was sent.
  std::string price() const;
  std::string harass() const;

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }

 private:
  ServerReply answer(const std::string& path, const ServerRequest& request);

  mutable std::mutex mutex_;
  foundation::Value pairs_ = foundation::Value::array();
  std::vector<std::string> evaluations_;
  std::string price_;
  std::string harass_;
  ScriptedReplies script_;
};

}  // namespace demo
