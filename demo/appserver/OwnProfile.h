#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/shell/net/AppServerApi.h"
#include "demo/appserver/CoinLedger.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/ScriptedReplies.h"
#include "demo/appserver/ServerExchange.h"
#include "platform/foundation/value.h"

namespace demo {

// The logged-in user's own record on the application server: "/velqo/myinfo/" answers it
// (result 1, "成功" and its fields), with the asking account's coins and points as its
// "coin_count" and "money_coin_count" once it keeps them in a ledger. ProfileHandlers and
// VipHandlers change it; given the same one, they serve one user. Tests script the next answer
// like the other handlers'. Thread-safe.
class OwnProfile {
 public:
  static constexpr const char* kMyInfoPath = ::kMyInfoPath;

  static std::shared_ptr<OwnProfile> install(LoopbackAppServer& server);

  void set(foundation::Value profile);
  foundation::Value get() const;
  // Changes the record in place, with nothing else changing it meanwhile.
  void update(const std::function<void(foundation::Value&)>& change);
  // Where the coins and points the record answers are kept from now on.
  void setLedger(std::shared_ptr<CoinLedger> ledger);

  void scriptNext(ServerReply reply) { script_.scriptNext(kMyInfoPath, std::move(reply)); }
  std::shared_ptr<HeldRequest> holdNext() { return script_.holdNext(kMyInfoPath); }

  // The record with the success fields, as the server answers a read or a change of it.
  static ServerReply withSuccess(foundation::Value record);

 private:
  mutable std::mutex mutex_;
  // The record as the asking account sees it.
  foundation::Value answerFor(const ServerRequest& request) const;

  foundation::Value profile_ = foundation::Value::object();
  std::shared_ptr<CoinLedger> ledger_;
  ScriptedReplies script_;
};

}  // namespace demo
