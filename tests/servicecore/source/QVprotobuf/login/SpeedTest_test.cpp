#include "servicecore/source/QVprotobuf/login/SpeedTest.h"

#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

#include <cmath>
#include <limits>

namespace {

using namespace qvproto;

// An order as one line: policy, upload policy, client address, host:port, count, time-out, interval.
std::string describe(const SpeedTestOrder& o) {
  return std::to_string(o.policy) + " up" + std::to_string(o.uploadPolicy) + " [" + o.clientIp + "] " + o.host +
         ":" + std::to_string(o.port) + " x" + std::to_string(o.count) + " t" + std::to_string(o.timeOut) + " i" +
         std::to_string(o.sendIntervals);
}

std::vector<std::string> describe(const std::vector<SpeedTestOrder>& orders) {
  std::vector<std::string> lines;
  for (const auto& o : orders) lines.push_back(describe(o));
  return lines;
}

TEST(SpeedTestOrder, PushBytes) {
  IpSpeedTestInner record;
  record.set_policy(2);
  IpSpeedTestInner_ServerAddr* entry = record.add_serveraddr();
  entry->set_host("h");
  entry->set_port(8080);
  EXPECT_EQ(hex(record.SerializeAsString()), "08 02 12 06 0a 01 68 10 90 3f");
  EXPECT_EQ(entry->GetTypeName(), "IpSpeedTestInner.ServerAddr");

  IpSpeedTestInner parsed;
  ASSERT_EQ(decodeFrom(parsed, bytes("0a 08 02 12 06 0a 01 68 10 90 3f")), 0);
  EXPECT_EQ(describe(speedTestOrders(parsed)), std::vector<std::string>{"2 up2 [] h:8080 x10 t-1 i1000"});
}

TEST(SpeedTestOrder, Push) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* name;
    std::string payload;  // the record's bytes, without frame
    Lines orders;
  } cases[] = {
      {"policy 2 with an empty list tests nothing", "08 02", {}},
      {"policy 2 skips the entry without host",
       // entries "a":1, (port 2 only), "c":3
       "08 02 12 05 0a 01 61 10 01 12 02 10 02 12 05 0a 01 63 10 03",
       {"2 up2 [] a:1 x10 t-1 i1000", "2 up2 [] c:3 x10 t-1 i1000"}},
      {"policy 1 alone tests the held addresses with the defaults", "08 01", {"1 up2 [] :0 x10 t-1 i1000"}},
      {"no policy is not 2", "12 05 0a 01 61 10 01", {"1 up2 [] :0 x10 t-1 i1000"}},
      {"every value given", "08 02 12 05 0a 01 61 10 01 18 03 20 c8 01 28 00 30 01 3a 02 69 70",
       {"2 up1 [ip] a:1 x3 t0 i200"}},
      {"port out of range skipped, refused client address left empty",
       "08 02 12 07 0a 01 61 10 80 80 04 12 05 0a 01 62 10 01 3a 03 61 0a 62",
       {"2 up2 [] b:1 x10 t-1 i1000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IpSpeedTestInner record;
    ASSERT_TRUE(record.ParseFromString(bytes(c.payload)));
    EXPECT_EQ(describe(speedTestOrders(record)), c.orders);
  }
}

TEST(SpeedTestOrder, LoginPolicy) {
  using Lines = std::vector<std::string>;
  auto policyWith = [](std::initializer_list<const char*> ips) {
    IpSpeedTestPolicy policy;
    for (const char* ip : ips) {
      ServerAddr* entry = policy.add_addrs();
      if (ip) entry->set_ip(ip);
      entry->set_port(80);
    }
    return policy;
  };
  IpSpeedTestPolicy uploadOnly = policyWith({});
  uploadOnly.set_uploadpolicy(1);
  EXPECT_EQ(describe(speedTestOrders(uploadOnly)), Lines{"1 up1 [] :0 x10 t-1 i1000"});

  IpSpeedTestPolicy listed = policyWith({"a", nullptr, "b"});
  listed.set_spare1(2);
  listed.set_clientip("1.2.3.4");
  EXPECT_EQ(describe(speedTestOrders(listed)), (Lines{"2 up2 [1.2.3.4] a:80 x10 t-1 i1000",
                                                       "2 up2 [1.2.3.4] b:80 x10 t-1 i1000"}));

  // A list whose entries all lack a host tests nothing, not the held addresses.
  EXPECT_EQ(describe(speedTestOrders(policyWith({nullptr, ""}))), Lines{});
}

TEST(SpeedResult, LostPercentIsCutToAWholeNumber) {
  struct Case {
    double fraction;
    uint32_t percent;
  } cases[] = {
      {0.257, 25},
      {1, 100},
      {0.5, 50},
      {0.05, 5},
      {1 - 8 / 10.0, 20},  // 0.19999999999999996
      {1 - 9 / 10.0, 10},
      {1.0f - 0.7f, 30},
      {2 / 3.0, 66},
      {0, 0},
      {-0.25, 0},
      {1.5, 100},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fraction);
    EXPECT_EQ(lostPercent(c.fraction), c.percent);
  }
}

TEST(SpeedResult, NegativeDelaysAreLeftOut) {
  IpSpeedResultInner record;
  fillIpSpeedResult(record, {.networkType = 1, .host = "h", .port = 8080, .lostPercent = 25,
                             .avgDelay = -1, .minDelay = 0, .maxDelay = 12});
  // networkType, ip, port, lost, minDelay 0, maxDelay 12; no average
  EXPECT_EQ(hex(record.SerializeAsString()), "08 01 1a 01 68 20 90 3f 28 19 38 00 40 0c");

  IpSpeedResultInner unanswered;
  fillIpSpeedResult(unanswered, {.networkType = 2, .host = nullptr, .port = 0, .lostPercent = 100});
  EXPECT_EQ(hex(unanswered.SerializeAsString()), "08 02 1a 00 20 00 28 64");
}

}  // namespace
