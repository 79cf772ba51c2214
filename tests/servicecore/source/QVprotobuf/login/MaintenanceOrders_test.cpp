#include "servicecore/source/QVprotobuf/login/MaintenanceOrders.h"

#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

constexpr int64_t kNow = 1456826400;  // 2016-03-01 10:00:00 UTC

std::string describe(const TraceOrder& o) {
  return std::string(o.on ? "on" : "off") + " level " + std::to_string(o.level) + " policy " +
         std::to_string(o.policy) + " end " + std::to_string(o.timeOutStamp);
}

TEST(TraceOrder, FromThePush) {
  struct Case {
    const char* name;
    std::string payload;  // LogUploadInner bytes
    std::string order;
  } cases[] = {
      {"on alone: no level, policy or end", "08 01", "on level -1 policy -1 end -1"},
      {"on for 30 minutes", "08 01 20 1e", "on level -1 policy -1 end " + std::to_string(kNow + 1800)},
      {"on for 0 minutes ends at the next tick", "08 01 20 00", "on level -1 policy -1 end " + std::to_string(kNow)},
      {"enable 2 is off", "08 02", "off level -1 policy -1 end -1"},
      {"nothing is off", "", "off level -1 policy -1 end -1"},
      {"off with level and Wi-Fi policy", "08 00 10 03 18 02", "off level 3 policy 2 end -1"},
      {"the largest minutes do not overflow", "08 01 20 ff ff ff ff 0f",
       "on level -1 policy -1 end " + std::to_string(kNow + int64_t{4294967295} * 60)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogUploadInner record;
    ASSERT_TRUE(record.ParseFromString(bytes(c.payload)));
    EXPECT_EQ(describe(traceOrder(record, kNow)), c.order);
  }
}

TEST(TraceOrder, FromTheLoginAnswer) {
  LogUploadPolicy policy;
  policy.set_enable(1);
  EXPECT_EQ(describe(traceOrder(policy, kNow)), "on level -1 policy -1 end -1");
  policy.set_level(4);
  policy.set_policy(1);
  policy.set_timeout(10);
  EXPECT_EQ(describe(traceOrder(policy, kNow)), "on level 4 policy 1 end " + std::to_string(kNow + 600));
}

TEST(ServerFileOffer, Defaults) {
  IpUpdateInner empty;
  auto offer = serverFileOffer(empty);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, 0u);
  EXPECT_FALSE(offer->url);
  EXPECT_EQ(offer->applyMode, 1u);
}

TEST(ServerFileOffer, ValuesAsGiven) {
  // applyMode 2, version 7, url "/a/b.x"
  IpUpdateInner record;
  ASSERT_EQ(decodeFrom(record, bytes("0c 08 02 10 07 1a 06 2f 61 2f 62 2e 78")), 0);
  auto offer = serverFileOffer(record);
  ASSERT_TRUE(offer);
  EXPECT_EQ(offer->version, 7u);
  EXPECT_EQ(offer->url, "/a/b.x");
  EXPECT_EQ(offer->applyMode, 2u);

  record.set_applymode(0);
  record.set_url("");
  EXPECT_EQ(serverFileOffer(record)->applyMode, 0u);
  EXPECT_EQ(serverFileOffer(record)->url, "");
}

TEST(ServerFileOffer, AnAddressThatCouldSplitARequestIsRefused) {
  const std::string urls[] = {"http://h/x HTTP/1.1\r\nHost: evil", "/a b", std::string("/a\0b", 4)};
  for (const std::string& url : urls) {
    IpUpdateInner record;
    record.set_version(3);
    record.set_url(url);
    EXPECT_FALSE(serverFileOffer(record)) << hex(url);
  }
}

}  // namespace

