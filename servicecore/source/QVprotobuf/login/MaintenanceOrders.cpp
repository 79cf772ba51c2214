#include "servicecore/source/QVprotobuf/login/MaintenanceOrders.h"

#include "servicecore/source/QVprotobuf/login/ServerAddress.h"

namespace qvproto {
namespace {

constexpr uint32_t kTraceOn = 1;
constexpr int64_t kSecondsPerMinute = 60;

TraceOrder traceValues(const auto& record, bool hasMinutes, uint32_t minutes, int64_t nowSeconds) {
  TraceOrder order;
  order.on = record.enable() == kTraceOn;
  if (record.has_level()) {
    order.level = static_cast<int32_t>(record.level());
  }
  if (record.has_policy()) {
    order.policy = static_cast<int32_t>(record.policy());
  }
  if (hasMinutes) {
    order.timeOutStamp = nowSeconds + int64_t{minutes} * kSecondsPerMinute;
  }
  return order;
}

}  // namespace

TraceOrder traceOrder(const LogUploadInner& record, int64_t nowSeconds) {
  return traceValues(record, record.has_timeoutminutes(), record.timeoutminutes(), nowSeconds);
}

TraceOrder traceOrder(const LogUploadPolicy& policy, int64_t nowSeconds) {
  return traceValues(policy, policy.has_timeout(), policy.timeout(), nowSeconds);
}

std::optional<ServerFileOffer> serverFileOffer(const IpUpdateInner& record) {
  ServerFileOffer offer;
  offer.version = record.version();
  if (record.has_applymode()) {
    offer.applyMode = record.applymode();
  }
  if (record.has_url()) {
    if (!isCleanAddressText(record.url())) {
      return std::nullopt;
    }
    offer.url = record.url();
  }
  return offer;
}

}  // namespace qvproto
