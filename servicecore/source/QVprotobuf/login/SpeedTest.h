#pragma once

#include "servicecore/source/QVprotobuf/login/IpSpeedResult.pb.h"
#include "servicecore/source/QVprotobuf/login/IpSpeedTest.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthResp.pb.h"

#include <cstdint>
#include <string>
#include <vector>

// Speed tests that the service orders, in a push of their own or in the login answer, and the
// result record that goes back for each test.
namespace qvproto {

// The order's push and the result's request share this envelope type.
inline constexpr uint32_t kSpeedTestType = 5;

inline constexpr int32_t kSingleAddressTest = 2;  // test `host` and `port`
inline constexpr int32_t kHeldAddressesTest = 1;  // test every connector address the core holds

// One start of the core's speed test, over connector addresses (kind 1). Values from the wire
// are handed on as the signed numbers the speed test takes; the defaults stand for absent fields.
struct SpeedTestOrder {
  int32_t policy = kHeldAddressesTest;
  int32_t uploadPolicy = 2;  // 2 each result at once; 1 one file once all are in; else a file only
  std::string clientIp;      // the client as the service sees it; empty when absent or refused
  std::string host;          // empty under kHeldAddressesTest
  uint16_t port = 0;
  int32_t count = 10;           // probes per address
  int32_t timeOut = -1;         // milliseconds; 0 or less takes the core's connect time-out
  int32_t sendIntervals = 1000; // milliseconds between probes
};

// The pushed order (type 5): under its policy 2 one test per listed address with a host, in
// order (none for an empty list); under any other policy one test of the held addresses.
std::vector<SpeedTestOrder> speedTestOrders(const IpSpeedTestInner& record);

// The login answer's policy: one test of the held addresses when it lists none, else one test
// per listed address with a host. Hosts and ports are checked as ServerAddress.h says, and an
// address that fails is skipped like one without a host.
std::vector<SpeedTestOrder> speedTestOrders(const IpSpeedTestPolicy& policy);

// The loss as the service wants it: percent of probes lost, cut to a whole number, so 0.257 is
// 25 and 1 is 100. Fractions such as 1 - 8/10, which come out a hair below 0.2, still count as
// 20. Outside 0 to 1 the value is held to that range; NaN (nothing sent) counts as 0.
uint32_t lostPercent(double lostFraction);

// What one finished test reports. A negative delay means no probe was answered.
struct SpeedResult {
  uint32_t networkType = 0;  // the core's current network type
  const char* host = nullptr;
  uint32_t port = 0;
  uint32_t lostPercent = 0;
  int32_t avgDelay = -1;
  int32_t minDelay = -1;
  int32_t maxDelay = -1;
};

// Sets network type, address (empty for a null host), port and loss, and each delay that is not
// negative. The network subtype has no field.
void fillIpSpeedResult(IpSpeedResultInner& record, const SpeedResult& result);

}  // namespace qvproto
