#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/OwnProfile.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The VIP side of the application server, installed on a LoopbackAppServer:
// - the user's data is an OwnProfile, which answers "/velqo/myinfo/";
// - "/paymentvipwithgoldcoin" ("recharge_type" 41 to 44: one, three, six or twelve months for
//   375, 750, 1320 or 1920 points, as the VIP page offers them) takes the points from the asking
//   account (its CoinLedger) and grants the period: the user becomes VIP until kGrantedEndTime;
//   212 when the points do not cover it;
// - "/velqo/myvippurchaselist" answers the VIP periods as set, whole.
// Tests script the next answer of a path or hold a request until released.
//
//   auto vip = VipHandlers::install(*server);
//   vip->setUser({{"user_id", "500"}, {"vip_level", 0}});
//
// Handlers run on the server's threads: everything here is thread-safe.
class VipHandlers {
 public:
  static constexpr const char* kMyInfoPath = OwnProfile::kMyInfoPath;
  static constexpr const char* kExchangePath = "/paymentvipwithgoldcoin";
  static constexpr const char* kPurchaseListPath = "/velqo/myvippurchaselist";
  static constexpr const char* kGrantedEndTime = "2027-03-01 20:15:00";

  // Without an own profile to share (ProfileHandlers::own()), installs one of its own; without a
  // ledger, keeps one of its own.
  static std::shared_ptr<VipHandlers> install(LoopbackAppServer& server, std::shared_ptr<OwnProfile> own = nullptr,
                                              std::shared_ptr<CoinLedger> ledger = nullptr);

  // The user's data answered by "/velqo/myinfo/" ("user_id", "vip_level", "vip_end_time", ...).
  void setUser(foundation::Value user) { own_->set(std::move(user)); }
  // The "items" of the VIP-period list as given: an array, one object, or anything else.
  void setPurchaseRecords(foundation::Value items);

  void scriptNext(const std::string& path, ServerReply reply);

 private:
  ServerReply answer(const std::string& path, const ServerRequest& request);
  ServerReply exchange(const ServerRequest& request);

  std::mutex mutex_;
  std::shared_ptr<OwnProfile> own_;
  std::shared_ptr<CoinLedger> ledger_;
  foundation::Value purchases_ = foundation::Value::array();
  ScriptedReplies script_;
};

}  // namespace demo
