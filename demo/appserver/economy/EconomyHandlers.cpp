/*
 * Answers gift lists, coin and points records, withdrawals and account binding through a single
 * method that branches on the path. Gift tables belong to this class and are guarded by its mutex;
 * records and balances come from the CoinLedger. The setters write to the ledger's default
 * account, while requests read the account the ledger derives from them. A scripted reply takes
 * precedence over all of this.
 */
#include "demo/appserver/economy/EconomyHandlers.h"

#include <algorithm>

namespace demo {

std::shared_ptr<EconomyHandlers> EconomyHandlers::install(LoopbackAppServer& server,
                                                          std::shared_ptr<CoinLedger> ledger) {
  auto handlers = std::make_shared<EconomyHandlers>();
  // Must precede the registrations below, because answer uses ledger_ without a null check.
  handlers->ledger_ = ledger ? std::move(ledger) : std::make_shared<CoinLedger>();
  for (const char* path : {kGiftListPath, kMyGiftListPath, kCoinRecordPath, kPointsRecordPath, kGuardGiftListPath,
                           kWithdrawPath, kBindPath}) {
    server.on(path, [handlers, path](const ServerRequest& request) {
      if (auto scripted = handlers->script_.take(path)) return *scripted;
      return handlers->answer(path, request);
    });
  }
  return handlers;
}

void EconomyHandlers::setGifts(std::vector<foundation::Value> gifts) {
  std::lock_guard lock(mutex_);
  gifts_ = std::move(gifts);
}

void EconomyHandlers::setReceivedGifts(std::vector<foundation::Value> gifts) {
  std::lock_guard lock(mutex_);
  receivedGifts_ = std::move(gifts);
}

// The balance is given separately and not summed from the records, so a test may set the two to
// values that do not add up.
void EconomyHandlers::setCoinRecords(std::vector<foundation::Value> records, double balance) {
  const std::string& account = ledger_->defaultAccount();
  ledger_->setRecords(account, CoinLedger::Purse::Coins, std::move(records));
  ledger_->setBalance(account, CoinLedger::Purse::Coins, balance);
}

void EconomyHandlers::setPointsRecords(std::vector<foundation::Value> records) {
  ledger_->setRecords(ledger_->defaultAccount(), CoinLedger::Purse::Points, std::move(records));
}

void EconomyHandlers::setGuardGifts(std::vector<foundation::Value> gifts, double totalFee) {
  std::lock_guard lock(mutex_);
  guardGifts_ = std::move(gifts);
  guardTotalFee_ = totalFee;
}

// Takes no lock itself: answer already holds mutex_ when it passes receivedGifts_.
foundation::Value EconomyHandlers::pageOf(const std::vector<foundation::Value>& items, const ServerRequest& request) {
  const int page = std::max(1, foundation::intValue(foundation::Value(request.param("page"))));
  foundation::Value listed = foundation::Value::array();
  // The cast comes before the multiplication, so a huge page number doesn't overflow int. Page 3
  // starts at index 20, and a start beyond the list yields an empty array.
  const auto first = static_cast<std::size_t>(page - 1) * kPageSize;
  for (std::size_t i = first; i < items.size() && i < first + kPageSize; ++i) listed.push_back(items[i]);
  return listed;
}

ServerReply EconomyHandlers::answer(const std::string& path, const ServerRequest& request) {
  // Held for the whole answer, ledger calls included, so the gift tables can't change while a
  // reply is built from them.
  std::lock_guard lock(mutex_);
  if (path == kGiftListPath) {
    foundation::Value items = foundation::Value::array();
    for (const auto& gift : gifts_) items.push_back(gift);
    return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", std::move(items)}});
  }
  if (path == kMyGiftListPath) {
    return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", pageOf(receivedGifts_, request)}});
  }
  // Data set through setCoinRecords or setPointsRecords shows up only if the request resolves to
  // the default account.
  const std::string account = ledger_->accountOf(request);
  if (path == kCoinRecordPath) {
    // "my_coin_count" is the whole balance whatever the page, and 0 for an account whose balance
    // the ledger reports as absent.
    return ServerReply::json({{"result", 1},
                              {"msg", "成功"},
                              {"coin_list", pageOf(ledger_->records(account, CoinLedger::Purse::Coins), request)},
                              {"my_coin_count", ledger_->balance(account, CoinLedger::Purse::Coins).value_or(0)}});
  }
  if (path == kPointsRecordPath) {
    return ServerReply::json(
        {{"result", 1}, {"msg", "成功"}, {"items", pageOf(ledger_->records(account, CoinLedger::Purse::Points), request)}});
  }
  if (path == kGuardGiftListPath) {
    // Starting from an explicit array makes an empty table answer [] and not null.
    foundation::Value items = foundation::Value::array();
    for (const auto& gift : guardGifts_) items.push_back(gift);
    return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", std::move(items)}, {"total_fee", guardTotalFee_}});
  }
  // Neither the amount nor the balance is looked at, and no coins or points are taken.
  if (path == kWithdrawPath) return ServerReply::json({{"result", 1}, {"msg", kWithdrawText}});
  // Reached by kBindPath alone, the one installed path without a branch above. A path added to
  // install needs its own branch, or it would get this binding reply.
  return ServerReply::json({{"result", 1}, {"msg", "绑定成功"}});
}

}  // namespace demo
