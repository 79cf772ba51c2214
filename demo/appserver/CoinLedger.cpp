/*
 * Keeps balances and spending records in one map keyed by account and purse, guarded by one mutex.
 * A request is first resolved to an account through its session cookie; spend then checks the
 * price, deducts it and writes the record under a single lock. Readers get copies, so what they
 * hold does not change when a later request spends.
 */
#include "demo/appserver/CoinLedger.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/shell/DemoPeople.h"
#include "platform/base/clock.h"
#include "platform/foundation/text.h"

namespace demo {
std::string CoinLedger::timeText(double secondsSince1970) {
  using namespace std::chrono;
  // The shift moves UTC to China's clock before the calendar split, so 0 gives "1970-01-01
  // 08:00:00". Rounding down rather than toward zero keeps fractional moments before 1970 in the
  // right second.
  const auto seconds = static_cast<long long>(std::floor(secondsSince1970)) + 8 * 3600;
  const sys_seconds moment{std::chrono::seconds(seconds)};
  const auto day = floor<days>(moment);
  const year_month_day date(day);
  const hh_mm_ss time(moment - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<long long>(time.hours().count()), static_cast<long long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return text;
}

std::string CoinLedger::sessionUserOf(const ServerRequest& request) {
  // The "=" keeps a cookie whose name merely begins the same from matching.
  const std::string prefix = std::string(demo::kSessionCookieName) + "=";
  for (const std::string& part : foundation::text::split(request.cookie, ";")) {
    const std::string pair = foundation::text::trim(part);
    if (pair.starts_with(prefix)) return pair.substr(prefix.size());
  }
  return "";
}

std::string CoinLedger::accountOf(const ServerRequest& request) const {
  std::string user = sessionUserOf(request);
  return user.empty() ? defaultAccount_ : user;
}

void CoinLedger::setBalance(const std::string& account, Purse purse, double amount) {
  std::lock_guard lock(mutex_);
  holdings_[{account, purse}].balance = amount;
}

std::optional<double> CoinLedger::balance(const std::string& account, Purse purse) const {
  std::lock_guard lock(mutex_);
  const auto found = holdings_.find({account, purse});
  return found == holdings_.end() ? std::nullopt : found->second.balance;
}

bool CoinLedger::spend(const std::string& account, Purse purse, double price, const std::string& title) {
  if (price <= 0) return true;
  std::lock_guard lock(mutex_);
  Holding& holding = holdings_[{account, purse}];
  // The lookup above creates a missing entry but leaves its balance unset, so balance still
  // reports nothing for it.
  if (!holding.balance) return true;
  // Checked under the same lock as the deduction, so two requests cannot spend the same coins:
  // 1888 less 1314 leaves 574, and a second 1314 is refused.
  if (*holding.balance < price) return false;
  *holding.balance -= price;
  holding.records.insert(holding.records.begin(),
                         foundation::Value{{"title", title}, {"time", timeText(foundation::clock().now())}, {"coin_count", -price}});
  return true;
}

void CoinLedger::setRecords(const std::string& account, Purse purse, std::vector<foundation::Value> records) {
  std::lock_guard lock(mutex_);
  holdings_[{account, purse}].records = std::move(records);
}

std::vector<foundation::Value> CoinLedger::records(const std::string& account, Purse purse) const {
  std::lock_guard lock(mutex_);
  const auto found = holdings_.find({account, purse});
  return found == holdings_.end() ? std::vector<foundation::Value>{} : found->second.records;
}

}  // namespace demo
