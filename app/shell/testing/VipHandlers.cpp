#include "app/shell/testing/VipHandlers.h"

namespace app::testing {

std::shared_ptr<VipHandlers> VipHandlers::install(LoopbackAppServer& server) {
  auto handlers = std::make_shared<VipHandlers>();
  for (const char* path : {kMyInfoPath, kExchangePath, kPurchaseListPath}) {
    server.on(path, [handlers, path](const ServerRequest&) {
      if (auto scripted = handlers->script_.take(path)) return *scripted;
      return handlers->answer(path);
    });
  }
  return handlers;
}

void VipHandlers::setUser(foundation::Value user) {
  std::lock_guard lock(mutex_);
  user_ = std::move(user);
}

void VipHandlers::setPurchaseRecords(foundation::Value items) {
  std::lock_guard lock(mutex_);
  purchases_ = std::move(items);
}

ServerReply VipHandlers::answer(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (path == kMyInfoPath) {
    foundation::Value reply = user_;
    reply["result"] = 1;
    reply["msg"] = "成功";
    return ServerReply::json(reply);
  }
  if (path == kExchangePath) {
    user_["vip_level"] = 1;
    user_["vip_end_time"] = kGrantedEndTime;
    return ServerReply::json({{"result", 1}, {"msg", "兑换成功"}});
  }
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", purchases_}});
}

}  // namespace app::testing
