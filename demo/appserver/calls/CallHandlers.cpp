/*
 * Answers call status reports and random-match requests for the loopback server, and bills calls
 * by the minute. Reports are filed by caller and callee: status "1" opens a call record, "2" bills
 * the running minute from the coin ledger, and "3" ends the call. The record remembers which
 * minutes are settled, so both sides can report the same minute for one charge. One mutex covers
 * the tables here, while the coins live in a CoinLedger that may be shared.
 */
#include "demo/appserver/calls/CallHandlers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/base/clock.h"

namespace demo {

std::shared_ptr<CallHandlers> CallHandlers::install(LoopbackAppServer& server, std::shared_ptr<CoinLedger> ledger) {
  auto handlers = std::make_shared<CallHandlers>();
  handlers->ledger_ = ledger ? std::move(ledger) : std::make_shared<CoinLedger>();
  server.on(kStatusReportPath, [handlers](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(kStatusReportPath)) return *scripted;
    return handlers->answerStatusReport(request);
  });
  server.on(kRandomPhonePath, [handlers](const ServerRequest& request) {
    if (auto scripted = handlers->script_.take(kRandomPhonePath)) return *scripted;
    return handlers->answerRandomPhone(request);
  });
  return handlers;
}

void CallHandlers::setPaidMinutes(const std::string& caller, int64_t minutes) {
  std::lock_guard lock(mutex_);
  paidMinutes_[caller] = minutes;
}

void CallHandlers::setPricePerMinute(const std::string& callee, double coins) {
  std::lock_guard lock(mutex_);
  prices_[callee] = coins;
}

void CallHandlers::queueMatch(foundation::Value match) {
  std::lock_guard lock(mutex_);
  matches_.push_back(std::move(match));
}

std::vector<std::string> CallHandlers::reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}

foundation::Value CallHandlers::paidMinutes(const std::string& caller, const std::string& callee) const {
  // Runs under the lock answerStatusReport() holds; locking the mutex again here would deadlock. A
  // number set for the caller wins over the price.
  if (const auto paid = paidMinutes_.find(caller); paid != paidMinutes_.end()) return paid->second;
  const auto price = prices_.find(callee);
  const auto coins = ledger_->balance(caller, CoinLedger::Purse::Coins);
  if (price == prices_.end() || price->second <= 0 || !coins) return kDefaultPaidMinutes;
  // Only whole minutes count: 25 coins at 10 a minute give 2.
  return static_cast<int64_t>(std::floor(*coins / price->second));
}

ServerReply CallHandlers::answerStatusReport(const ServerRequest& request) {
  const std::string caller = request.param("from_user_id");
  const std::string callee = request.param("to_user_id");
  const std::string pair = caller + " -> " + callee;
  const std::string status = request.param("status");
  std::lock_guard lock(mutex_);
  reports_.push_back(pair + " " + status);
  auto call = calls_.find(pair);
  // Status "1" replaces the pair's earlier record, so a new call starts with a new chat id and no
  // billed minutes. Another status without a record opens one too, so that call is valid below.
  if (status == "1" || call == calls_.end()) {
    CallRecord opened;
    opened.chatId = std::to_string(nextChatId_++);
    call = calls_.insert_or_assign(pair, std::move(opened)).first;
  }
  CallRecord& record = call->second;
  foundation::Value reply{{"result", 1}, {"chat_id", record.chatId}, {"msg", "成功"}};
  if (status == "1") reply["seconds"] = paidMinutes(caller, callee);
  if (status == "2" && !billRunningMinute(record, caller, callee)) {
    reply = {{"result", kResultCoinsShort}, {"chat_id", record.chatId}, {"msg", "金币不足"}};
  }
  if (status == "3") record.ended = true;
  return ServerReply::json(reply);
}

bool CallHandlers::billRunningMinute(CallRecord& call, const std::string& caller, const std::string& callee) {
  // A late report after the end succeeds without a charge.
  if (call.ended) return true;
  const double now = foundation::clock().now();
  // The clock starts at the first "2" report, not at status "1", so that report bills minute 0 at
  // once.
  if (!call.runningSince) call.runningSince = now;
  // The two sides report a minute a moment apart, never half a minute.
  const long minute = std::max(0L, std::lround((now - *call.runningSince) / 60));
  // Rounding to the nearest minute puts reports at 58 and 62 seconds (0.97 and 1.03) both in
  // minute 1, so the second costs nothing. The lower bound of 0 covers a clock that went back.
  if (call.billedMinutes.contains(minute)) return true;
  const auto price = prices_.find(callee);
  // A callee without a price costs nothing, and the minute still counts as billed.
  if (price != prices_.end() && !ledger_->spend(caller, CoinLedger::Purse::Coins, price->second, kCallRecordTitle)) {
    return false;
  }
  // Recorded only after the coins were spent, so a refused minute is tried again by the next
  // report for it.
  call.billedMinutes.insert(minute);
  return true;
}

ServerReply CallHandlers::answerRandomPhone(const ServerRequest& /*request*/) {
  std::lock_guard lock(mutex_);
  if (matches_.empty()) return ServerReply::json({{"result", 1}, {"queue_length", 1}});
  // Matches are handed out in the order queued, one to a request.
  foundation::Value match = std::move(matches_.front());
  matches_.erase(matches_.begin());
  return ServerReply::json(match);
}

}  // namespace demo
