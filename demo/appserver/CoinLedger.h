#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// What the application server's accounts hold, coins and points apart, and what they spent
// them on: the one purse every priced request of the handlers draws on, and the records the
// wallet lists. A request is made for the user its session cookie names (set at login, see
// demo::sessionCookieOf), else for the default account, the one user of a test.
//
//   auto ledger = std::make_shared<CoinLedger>("10001");
//   ledger->setBalance("10001", CoinLedger::Purse::Coins, 1888);
//   if (!ledger->spend(ledger->accountOf(request), CoinLedger::Purse::Coins, 1314, "赠送城堡")) ...212...
//
// A purse never set is never short and keeps no records: handlers of a test that does not count
// coins take them from nowhere. Thread-safe.
class CoinLedger {
 public:
  enum class Purse { Coins, Points };

  explicit CoinLedger(std::string defaultAccount = {}) : defaultAccount_(std::move(defaultAccount)) {}

  // A moment (seconds since 1970) as the server writes record times: China's time,
  // "2016-03-01 10:00:00".
  static std::string timeText(double seconds);

  // The user the request's session cookie names; "" without one.
  static std::string sessionUserOf(const ServerRequest& request);
  // The session user, else the default account.
  std::string accountOf(const ServerRequest& request) const;
  const std::string& defaultAccount() const { return defaultAccount_; }

  void setBalance(const std::string& account, Purse purse, double amount);
  // Nothing for a purse never set.
  std::optional<double> balance(const std::string& account, Purse purse) const;
  // Takes `price` from the purse and records it under `title`; false, taking nothing, when the
  // purse holds less. A price of 0 or less takes nothing and records nothing.
  bool spend(const std::string& account, Purse purse, double price, const std::string& title);

  // The records ({"title", "time", "coin_count"}), newest first.
  void setRecords(const std::string& account, Purse purse, std::vector<foundation::Value> records);
  std::vector<foundation::Value> records(const std::string& account, Purse purse) const;

 private:
  struct Holding {
    std::optional<double> balance;
    std::vector<foundation::Value> records;
  };

  const std::string defaultAccount_;
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, Purse>, Holding> holdings_;
};

}  // namespace demo
