#include "servicecore/source/QVprotobuf/login/SpeedTest.h"

#include "servicecore/source/QVprotobuf/login/ServerAddress.h"

#include <cmath>

namespace qvproto {
namespace {

// Loss fractions are ratios of small probe counts worked out in binary floating point; this
// much slack lets 19.999999... percent count as the 20 it stands for.
constexpr double kPercentSlack = 1e-3;

// The values every test of one order shares. IpSpeedTestInner and IpSpeedTestPolicy declare
// fields 3 to 7 alike.
template <typename Record>
SpeedTestOrder sharedValues(const Record& record) {
  SpeedTestOrder order;
  if (record.has_count()) {
    order.count = static_cast<int32_t>(record.count());
  }
  if (record.has_sendintervals()) {
    order.sendIntervals = static_cast<int32_t>(record.sendintervals());
  }
  if (record.has_timeout()) {
    order.timeOut = static_cast<int32_t>(record.timeout());
  }
  if (record.has_uploadpolicy()) {
    order.uploadPolicy = static_cast<int32_t>(record.uploadpolicy());
  }
  if (auto clientIp = boundedHost(record.clientip())) {
    order.clientIp = std::move(*clientIp);
  }
  return order;
}

// One test per entry with a usable host and port, in order.
template <typename Entries, typename HostOf>
std::vector<SpeedTestOrder> perAddress(const SpeedTestOrder& shared, const Entries& entries, HostOf hostOf) {
  std::vector<SpeedTestOrder> orders;
  for (const auto& entry : entries) {
    auto host = boundedHost(hostOf(entry));
    auto port = boundedPort(entry.port());
    if (!host || host->empty() || !port) {
      continue;
    }
    SpeedTestOrder& order = orders.emplace_back(shared);
    order.policy = kSingleAddressTest;
    order.host = std::move(*host);
    order.port = *port;
  }
  return orders;
}

}  // namespace

std::vector<SpeedTestOrder> speedTestOrders(const IpSpeedTestInner& record) {
  const SpeedTestOrder shared = sharedValues(record);
  if (record.policy() != kSingleAddressTest) {
    return {shared};
  }
  return perAddress(shared, record.serveraddr(),
                    [](const IpSpeedTestInner_ServerAddr& e) -> const std::string& { return e.host(); });
}

std::vector<SpeedTestOrder> speedTestOrders(const IpSpeedTestPolicy& policy) {
  const SpeedTestOrder shared = sharedValues(policy);
  if (policy.addrs_size() == 0) {
    return {shared};
  }
  return perAddress(shared, policy.addrs(), [](const ServerAddr& e) -> const std::string& { return e.ip(); });
}

uint32_t lostPercent(double lostFraction) {
  if (!(lostFraction > 0)) {
    return 0;
  }
  if (lostFraction >= 1) {
    return 100;
  }
  return static_cast<uint32_t>(std::floor(lostFraction * 100 + kPercentSlack));
}

void fillIpSpeedResult(IpSpeedResultInner& record, const SpeedResult& result) {
  record.set_networktype(result.networkType);
  record.set_ip(result.host == nullptr ? "" : result.host);
  record.set_port(result.port);
  record.set_lost(result.lostPercent);
  if (result.avgDelay >= 0) {
    record.set_avgdelay(static_cast<uint32_t>(result.avgDelay));
  }
  if (result.minDelay >= 0) {
    record.set_mindelay(static_cast<uint32_t>(result.minDelay));
  }
  if (result.maxDelay >= 0) {
    record.set_maxdelay(static_cast<uint32_t>(result.maxDelay));
  }
}

}  // namespace qvproto
