#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The application server's side of people and preferences, installed on a LoopbackAppServer:
// - "/velqo/watchmanlist" answers the guard angels set for the asked "user_id" (result 1);
// - "/velqo/fansuser" follows ("type" 1) or unfollows (0) the "user_id";
// - "/velqo/blackuser" adds ("kind" "1") or removes ("2") the "user_id" on the blacklist, and
//   "/velqo/blacklist" answers the listed users in the order they were added;
// - "/velqo/sendgift" takes "count" gifts of "gift_id" for their price (setGiftPrices; one coin
//   a gift of unknown price) from the asking account's coins and answers success, or 212 when
//   the coins do not cover them;
// - "/velqo/reportuser" takes a report with its "desc" and answers kReportText;
// - "/velqo/savesendactivemsg" and "/velqo/savehidewatchman" store their switch.
// Tests script or hold the next request of a path like the other handlers. Thread-safe.
class PeopleHandlers {
 public:
  static constexpr const char* kGuardListPath = ::kGuardListPath;
  static constexpr const char* kFollowPath = ::kFollowPath;
  static constexpr const char* kBlackUserPath = ::kBlackUserPath;
  static constexpr const char* kBlackListPath = "/velqo/blacklist";
  static constexpr const char* kSendGiftPath = ::kSendGiftPath;
  static constexpr const char* kReportPath = "/velqo/reportuser";
  static constexpr const char* kSayHiPath = "/velqo/savesendactivemsg";
  static constexpr const char* kHideGuardPath = "/velqo/savehidewatchman";
  static constexpr const char* kReportText = "举报已提交";

  // Without a ledger to share, keeps one of its own.
  static std::shared_ptr<PeopleHandlers> install(LoopbackAppServer& server, std::shared_ptr<CoinLedger> ledger = nullptr);

  void setGuards(const std::string& userId, std::vector<foundation::Value> guards);
  // A listed user as "/velqo/blacklist" shows it once blacklisted.
  void setListedUser(const std::string& userId, foundation::Value user);
  // The default account's coins; unset, they never run out.
  void setCoins(long long coins);
  // The price in coins and the name of each gift, by id (the catalogue's "id").
  struct GiftPrice {
    double coins = 1;
    std::string name;
  };
  void setGiftPrices(std::map<std::string, GiftPrice> prices);

  std::set<std::string> follows() const;
  std::vector<std::string> blacklist() const;
  // {"user_id", "desc"} of every report taken.
  std::vector<foundation::Value> reports() const;
  // The last value each switch path took, by path.
  std::map<std::string, std::string> switches() const;

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  using Answer = ServerReply (PeopleHandlers::*)(const ServerRequest&);
  static void on(const std::shared_ptr<PeopleHandlers>& handlers, LoopbackAppServer& server, const char* path,
                 Answer answer);

  ServerReply answerGuards(const ServerRequest& request);
  ServerReply answerFollow(const ServerRequest& request);
  ServerReply answerBlackUser(const ServerRequest& request);
  ServerReply answerBlackList(const ServerRequest& request);
  ServerReply answerSendGift(const ServerRequest& request);
  ServerReply answerReport(const ServerRequest& request);
  ServerReply answerSwitch(const ServerRequest& request);

  mutable std::mutex mutex_;
  std::map<std::string, std::vector<foundation::Value>> guards_;
  std::map<std::string, foundation::Value> listedUsers_;
  std::set<std::string> follows_;
  std::vector<std::string> blacklist_;
  std::vector<foundation::Value> reports_;
  std::map<std::string, std::string> switches_;
  std::map<std::string, GiftPrice> giftPrices_;
  std::shared_ptr<CoinLedger> ledger_;
  ScriptedReplies script_;
};

}  // namespace demo
