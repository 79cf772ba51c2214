#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The application server's side of calls, installed on a LoopbackAppServer:
// - "velqo/chatstatusreport" keeps one call record per caller and callee, opened by the set-up
//   report (status 1), else by the first report of the call, and answers its "chat_id"; a set-up
//   report also answers the caller's paid minutes as "seconds": as set, else as many whole
//   minutes as the caller's coins (its CoinLedger) pay for at the callee's price, else
//   kDefaultPaidMinutes. Both sides report the running call (status 2: at the answer, then
//   every minute), each naming the caller: a report bills the minute it falls in (counted from
//   the call's first running report, to the nearest whole minute) once, taking the callee's
//   price from the caller's coins, or answers 212, which ends the call, when they do not cover
//   it. After the end report (status 3) the record bills nothing more;
// - "velqo/randomphone" answers a match the test queued, else one user queued ahead.
// Tests script the next answer of a path as with the other handlers. Thread-safe.
class CallHandlers {
 public:
  static constexpr const char* kStatusReportPath = ::kCallReportPath;
  static constexpr const char* kRandomPhonePath = "velqo/randomphone";
  static constexpr int64_t kDefaultPaidMinutes = 10;

  static constexpr const char* kCallRecordTitle = "语音通话";

  // Without a ledger to share, keeps one of its own.
  static std::shared_ptr<CallHandlers> install(LoopbackAppServer& server, std::shared_ptr<CoinLedger> ledger = nullptr);

  void setPaidMinutes(const std::string& caller, int64_t minutes);
  // What a minute with the callee costs the caller (0 or unset: nothing).
  void setPricePerMinute(const std::string& callee, double coins);
  // The next match answer ({"result", "queue_length", "from_me", "other_people"}).
  void queueMatch(foundation::Value match);
  // Every report so far as "from -> to status".
  std::vector<std::string> reports() const;

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }

 private:
  // One call between a caller and a callee, as both sides' reports tell it.
  struct CallRecord {
    std::string chatId;
    // When the first running report came; none before it.
    std::optional<double> runningSince;
    std::set<long> billedMinutes;
    bool ended = false;
  };

  ServerReply answerStatusReport(const ServerRequest& request);
  ServerReply answerRandomPhone(const ServerRequest& request);

  mutable std::mutex mutex_;
  // The "seconds" of a set-up report; under mutex_.
  foundation::Value paidMinutes(const std::string& caller, const std::string& callee) const;
  // Charges the caller for the minute of the call a running report falls in, unless that minute
  // is paid already; false when the caller's coins do not cover it. Under mutex_.
  bool billRunningMinute(CallRecord& call, const std::string& caller, const std::string& callee);

  std::shared_ptr<CoinLedger> ledger_;
  std::map<std::string, int64_t> paidMinutes_;
  std::map<std::string, double> prices_;
  // The latest call record of each "from -> to".
  std::map<std::string, CallRecord> calls_;
  int nextChatId_ = 1;
  std::vector<std::string> reports_;
  std::vector<foundation::Value> matches_;
  ScriptedReplies script_;
};

}  // namespace demo
