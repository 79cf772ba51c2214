#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The chat screen's side of the application server, installed on a LoopbackAppServer:
// - "/velqo/checkchatpower" answers the permission set for the asked "user_id" (zeros when
//   none was set) with result 1;
// - "/velqo/sensitivewords" answers result 1 and the configuration text set (an empty "config"
//   when none was set);
// - "velqo/sendchatinfo" and "/velqo/savesensitivemsg" answer result 1.
// The peer's profile ("velqo/friendinfo/") is DiscoveryHandlers'; gifts ("/velqo/sendgift") and
// the blacklist ("/velqo/blackuser") are PeopleHandlers'. Tests script the next answer
// of a path or hold a request until released. Handlers run on the server's threads: everything
// here is thread-safe.
class ChatHandlers {
 public:
  static constexpr const char* kChatPowerPath = ::kChatPowerPath;
  static constexpr const char* kSensitiveWordsPath = ::kSensitiveWordsPath;
  static constexpr const char* kChatReportPath = ::kChatReportPath;
  static constexpr const char* kSaveSensitivePath = ::kSaveSensitiveMessagePath;

  static std::shared_ptr<ChatHandlers> install(LoopbackAppServer& server);

  // The permission answered for that peer: "is_in_black", "is_send_gift", "is_refuse_harass",
  // "is_friend".
  void setChatPower(const std::string& peer, foundation::Value power);
  // The "config" text of the sensitive-word answer.
  void setSensitiveConfig(std::string config);

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  ServerReply answer(const std::string& path, const ServerRequest& request);

  std::mutex mutex_;
  std::map<std::string, foundation::Value> powers_;
  std::string sensitiveConfig_;
  ScriptedReplies script_;
};

}  // namespace demo
