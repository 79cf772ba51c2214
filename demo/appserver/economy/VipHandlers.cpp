/*
 * Answers the exchange of points for VIP and the list of purchased periods, giving a scripted
 * reply precedence over both. Points come off a CoinLedger and the VIP fields go into an
 * OwnProfile, either of which the caller may share with other handlers, while mutex_ guards the
 * purchase list.
 */
#include "demo/appserver/economy/VipHandlers.h"

#include <string>
#include <utility>

#include "app/shell/net/AppServerApi.h"

namespace demo {
namespace {

struct VipPeriod {
  const char* rechargeType;
  const char* title;
  double points;
};
constexpr VipPeriod kPeriods[] = {
    {"41", "兑换会员1个月", 375}, {"42", "兑换会员3个月", 750}, {"43", "兑换会员6个月", 1320}, {"44", "兑换会员12个月", 1920}};

}  // namespace

std::shared_ptr<VipHandlers> VipHandlers::install(LoopbackAppServer& server, std::shared_ptr<OwnProfile> own,
                                                  std::shared_ptr<CoinLedger> ledger) {
  auto handlers = std::make_shared<VipHandlers>();
  // Both are set before the routes go in, since a request may reach a handler on a server thread
  // once its path is registered.
  handlers->own_ = own ? std::move(own) : OwnProfile::install(server);
  handlers->ledger_ = ledger ? std::move(ledger) : std::make_shared<CoinLedger>();
  for (const char* path : {kExchangePath, kPurchaseListPath}) {
    server.on(path, [handlers, path](const ServerRequest& request) {
      if (auto scripted = handlers->script_.take(path)) return *scripted;
      return handlers->answer(path, request);
    });
  }
  return handlers;
}

void VipHandlers::scriptNext(const std::string& path, ServerReply reply) {
  // The profile's path has no route here, so a reply put into script_ for it would not be taken.
  if (path == kMyInfoPath) return own_->scriptNext(std::move(reply));
  script_.scriptNext(path, std::move(reply));
}

void VipHandlers::setPurchaseRecords(foundation::Value items) {
  std::lock_guard lock(mutex_);
  purchases_ = std::move(items);
}

ServerReply VipHandlers::exchange(const ServerRequest& request) {
  const std::string type = request.param("recharge_type");
  const VipPeriod* period = nullptr;
  for (const VipPeriod& offered : kPeriods) {
    if (type == offered.rechargeType) period = &offered;
  }
  if (!period) return ServerReply::json({{"result", 0}, {"msg", "兑换类型错误"}});
  // The charge comes before the grant, so a refusal leaves the user as it was. Type "42" costs 750
  // points.
  if (!ledger_->spend(ledger_->accountOf(request), CoinLedger::Purse::Points, period->points, period->title)) {
    return ServerReply::json({{"result", kResultCoinsShort}, {"msg", "积分不足"}});
  }
  own_->update([](foundation::Value& user) {
    user["vip_level"] = 1;
    user["vip_end_time"] = kGrantedEndTime;
  });
  return ServerReply::json({{"result", 1}, {"msg", "兑换成功"}});
}

ServerReply VipHandlers::answer(const std::string& path, const ServerRequest& request) {
  if (path == kExchangePath) return exchange(request);
  // Taken after the exchange has branched off, which does not touch purchases_.
  std::lock_guard lock(mutex_);
  return ServerReply::json({{"result", 1}, {"msg", "成功"}, {"items", purchases_}});
}

}  // namespace demo
