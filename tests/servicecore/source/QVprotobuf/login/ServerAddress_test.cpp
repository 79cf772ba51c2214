#include "servicecore/source/QVprotobuf/login/ServerAddress.h"

#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

using namespace qvproto;

TEST(ServerAddress, HostsAreCutAndCheckedPortsBounded) {
  EXPECT_EQ(boundedHost("10.0.0.1"), "10.0.0.1");
  EXPECT_EQ(boundedHost(""), "");
  EXPECT_EQ(boundedHost(std::string(200, 'a')), std::string(127, 'a'));
  for (const char* bad : {"a b", "a\r\nHost: x", "a\tb", "a\x7f"}) {
    EXPECT_FALSE(boundedHost(bad)) << bad;
  }
  EXPECT_FALSE(boundedHost(std::string("a\0b", 3)));
  EXPECT_EQ(boundedPort(0), 0);
  EXPECT_EQ(boundedPort(65535), 65535);
  EXPECT_FALSE(boundedPort(65536));
}

TEST(ServerAddress, TransferPolicyAddressesInOrderEachOfItsKind) {
  TransferPolicy policy;
  auto add = [&](const char* ip, uint32_t port, std::optional<uint32_t> kind) {
    ServerAddr* entry = policy.add_addrs();
    if (ip) entry->set_ip(ip);
    entry->set_port(port);
    if (kind) entry->set_servertype(*kind);
  };
  add("conn", 8085, std::nullopt);  // no kind: a connector
  add(nullptr, 1, 3);               // no host: skipped
  add("", 1, 3);                    // empty host: skipped
  add("files", 80, 3);
  add("bad host", 80, 2);           // refused host: skipped
  add("lvs", 70000, 2);             // port out of range: skipped
  add("other", 9, 7);               // a kind the core ignores is still handed on
  const std::vector<ServerAddress> addresses = transferAddresses(policy);
  ASSERT_EQ(addresses.size(), 3u);
  EXPECT_EQ(addresses[0].host, "conn");
  EXPECT_EQ(addresses[0].port, 8085);
  EXPECT_EQ(addresses[0].kind, kConnectorServer);
  EXPECT_EQ(addresses[1].host, "files");
  EXPECT_EQ(addresses[1].kind, kFileServer);
  EXPECT_EQ(addresses[2].kind, 7u);
}

TEST(AddressTransfer, TheOrderAndItsBytes) {
  IpTransferInner record;
  record.set_host("h");
  record.set_port(8080);
  record.set_policy(1);
  record.set_type(1);
  EXPECT_EQ(hex(record.SerializeAsString()), "0a 01 68 10 90 3f 18 01 20 01");

  IpTransferInner parsed;
  ASSERT_EQ(decodeFrom(parsed, bytes("0a 0a 01 68 10 90 3f 18 01 20 01")), 0);
  auto transfer = addressTransfer(parsed);
  ASSERT_TRUE(transfer);
  EXPECT_EQ(transfer->address.host, "h");
  EXPECT_EQ(transfer->address.port, 8080);
  EXPECT_EQ(transfer->address.kind, kConnectorServer);
  EXPECT_EQ(transfer->policy, 1u);
}

TEST(AddressTransfer, Defaults) {
  struct Case {
    const char* name;
    std::optional<uint32_t> policy;
    std::optional<uint32_t> type;
    uint32_t wantPolicy;
    uint32_t wantKind;
  } cases[] = {
      {"host and port only: connector at the next connection", std::nullopt, std::nullopt, 2, 1},
      {"file server whatever its policy", 1, 3, 1, 3},
      {"kind 4 is handed on for the core to ignore", std::nullopt, 4, 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IpTransferInner record;
    record.set_host("h");
    record.set_port(80);
    if (c.policy) record.set_policy(*c.policy);
    if (c.type) record.set_type(*c.type);
    auto transfer = addressTransfer(record);
    ASSERT_TRUE(transfer);
    EXPECT_EQ(transfer->policy, c.wantPolicy);
    EXPECT_EQ(transfer->address.kind, c.wantKind);
  }
}

TEST(AddressTransfer, RefusedHostOrPortDropsTheOrder) {
  IpTransferInner record;
  EXPECT_TRUE(addressTransfer(record));  // no host: handed on empty

  record.set_host("h\nx");
  EXPECT_FALSE(addressTransfer(record));
  record.set_host("h");
  record.set_port(65536);
  EXPECT_FALSE(addressTransfer(record));
}

}  // namespace
