/*
 * Keeps one user's record behind a mutex and serves it at a single path. A scripted reply goes out
 * first; otherwise a copy of the record is completed with the asking account's balances and the
 * success fields.
 */
#include "demo/appserver/OwnProfile.h"

#include <utility>

namespace demo {

std::shared_ptr<OwnProfile> OwnProfile::install(LoopbackAppServer& server) {
  auto own = std::make_shared<OwnProfile>();
  server.on(kMyInfoPath, [own](const ServerRequest& request) {
    // Taken before mutex_ is locked, so a held request does not block set() or get().
    if (auto scripted = own->script_.take(kMyInfoPath)) return *scripted;
    return withSuccess(own->answerFor(request));
  });
  return own;
}

void OwnProfile::set(foundation::Value profile) {
  std::lock_guard lock(mutex_);
  profile_ = std::move(profile);
}

foundation::Value OwnProfile::get() const {
  std::lock_guard lock(mutex_);
  return profile_;
}

void OwnProfile::update(const std::function<void(foundation::Value&)>& change) {
  // Runs under the lock, so the function must not call back into this object: the mutex is not
  // recursive.
  std::lock_guard lock(mutex_);
  change(profile_);
}

void OwnProfile::setLedger(std::shared_ptr<CoinLedger> ledger) {
  std::lock_guard lock(mutex_);
  ledger_ = std::move(ledger);
}

foundation::Value OwnProfile::answerFor(const ServerRequest& request) const {
  std::lock_guard lock(mutex_);
  foundation::Value record = profile_;
  if (!ledger_) return record;
  const std::string account = ledger_->accountOf(request);
  // An account without a balance keeps the value the record already has.
  if (const auto coins = ledger_->balance(account, CoinLedger::Purse::Coins)) record["coin_count"] = *coins;
  if (const auto points = ledger_->balance(account, CoinLedger::Purse::Points)) record["money_coin_count"] = *points;
  return record;
}

ServerReply OwnProfile::withSuccess(foundation::Value record) {
  record["result"] = 1;
  record["msg"] = "成功";
  return ServerReply::json(record);
}

}  // namespace demo
