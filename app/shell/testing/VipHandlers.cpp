/*
 * Answers the exchange and purchase-list paths, a scripted reply going before the built-in one. An
 * exchange writes the VIP fields into the shared OwnProfile, so the next unscripted profile
 * request shows them.
 */
#include "app/shell/testing/VipHandlers.h"

#include <utility>

namespace app::testing {

std::shared_ptr<VipHandlers> VipHandlers::install(LoopbackAppServer& server, std::shared_ptr<OwnProfile> own) {
  auto handlers = std::make_shared<VipHandlers>();
  handlers->own_ = own ? std::move(own) : OwnProfile::install(server);
  for (const char* path : {kExchangePath, kPurchaseListPath}) {
    server.on(path, [handlers, path](const ServerRequest&) {
      if (auto scripted = handlers->script_.take(path)) return *scripted;
      return handlers->answer(path);
    });
  }
  return handlers;
}

void VipHandlers::scriptNext(const std::string& path, ServerReply reply) {
  // The profile path is served by OwnProfile, which looks only in its own queue; a reply queued in
  // script_ would never be taken.
  if (path == kMyInfoPath) return own_->scriptNext(std::move(reply));
  script_.scriptNext(path, std::move(reply));
}

void VipHandlers::setPurchaseRecords(foundation::Value items) {
  std::lock_guard lock(mutex_);
  purchases_ = std::move(items);
}

ServerReply VipHandlers::answer(const std::string& path) {
  if (path == kExchangePath) {
    own_->update([](foundation::Value& user) {
      user["vip_level"] = 1;
      user["vip_end_time"] = kGrantedEndTime;
    });
    return ServerReply::json({{"result", 1}, {"msg", "兑换成功"}});
  }
  // Guards purchases_ only; the exchange branch above relies on the locking inside OwnProfile.
  std::lock_guard lock(mutex_);
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", purchases_}});
}

}  // namespace app::testing
