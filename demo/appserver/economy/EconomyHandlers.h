#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The coins-and-gifts side of the application server, installed on a LoopbackAppServer:
// - "/velqo/giftlist" answers the whole gift catalogue;
// - "/velqo/mygiftlist" pages through the received gifts, kPageSize a page;
// - "/velqo/coinrecord" pages through the coin records of the asking account, with its coin
//   balance (its CoinLedger's, which the priced requests of the other handlers draw on);
// - "/velqo/moneycoinlist" pages through the points records of the asking account;
// - "/velqo/watchmangiftlist" answers the guard's gifts to the user, whole, with their total;
// - "velqo/withdrawcash" accepts any amount with kWithdrawText;
// - "velqo/bindalipay" binds any account.
// Tests fill the tables, script the next answer of a path or hold a request until released.
//
//   auto economy = EconomyHandlers::install(*server);
//   economy->setGifts({{{"id", 1}, {"gift_name", "玫瑰"}, {"gift_code", "gift_1"}, {"price", 10}}});
//
// Handlers run on the server's threads: everything here is thread-safe.
class EconomyHandlers {
 public:
  static constexpr const char* kGiftListPath = "/velqo/giftlist";
  static constexpr const char* kMyGiftListPath = "/velqo/mygiftlist";
  static constexpr const char* kCoinRecordPath = "/velqo/coinrecord";
  static constexpr const char* kPointsRecordPath = "/velqo/moneycoinlist";
  static constexpr const char* kGuardGiftListPath = "/velqo/watchmangiftlist";
  static constexpr const char* kWithdrawPath = "velqo/withdrawcash";
  static constexpr const char* kBindPath = "velqo/bindalipay";
  static constexpr const char* kWithdrawText = "提现申请已提交";
  static constexpr int kPageSize = 10;

  // Without a ledger to share, keeps one of its own.
  static std::shared_ptr<EconomyHandlers> install(LoopbackAppServer& server, std::shared_ptr<CoinLedger> ledger = nullptr);

  // Catalogue entries ("id", "gift_name", "gift_code", "price"), in order.
  void setGifts(std::vector<foundation::Value> gifts);
  // Received gifts ("sender_id", "sender_nick_name", "gift_name", "gift_count", ...).
  void setReceivedGifts(std::vector<foundation::Value> gifts);
  // The default account's coin records ("title", "time", "coin_count"; newest first) and the
  // balance "my_coin_count".
  void setCoinRecords(std::vector<foundation::Value> records, double balance);

  // The default account's points records ("title", "time", "coin_count").
  void setPointsRecords(std::vector<foundation::Value> records);
  // The guard's gifts ("gift_name", "gift_code", "gift_count") and their total value in coins.
  void setGuardGifts(std::vector<foundation::Value> gifts, double totalFee);

  void scriptNext(const std::string& path, ServerReply reply) { script_.scriptNext(path, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext(const std::string& path) { return script_.holdNext(path); }

 private:
  ServerReply answer(const std::string& path, const ServerRequest& request);
  // The items of the request's "page" (from 1).
  static foundation::Value pageOf(const std::vector<foundation::Value>& items, const ServerRequest& request);

  std::mutex mutex_;
  std::vector<foundation::Value> gifts_;
  std::vector<foundation::Value> receivedGifts_;
  std::shared_ptr<CoinLedger> ledger_;
  std::vector<foundation::Value> guardGifts_;
  double guardTotalFee_ = 0;
  ScriptedReplies script_;
};

}  // namespace demo
