#include "platform/net/interfaces.h"

#include <gtest/gtest.h>

#include "platform/foundation/shared.h"

namespace {

using net::InterfaceAddress;
using net::Interfaces;

class NetworkInterfaces : public ::testing::Test {
 protected:
  void TearDown() override { foundation::resetShared(); }
};

TEST_F(NetworkInterfaces, APhoneOnWiFiUntilATestSaysOtherwise) {
  EXPECT_EQ(Interfaces::addresses(), (std::vector<InterfaceAddress>{{"lo0", true, true, "127.0.0.1"},
                                                                    {"en0", true, true, "127.0.0.1"}}));
  EXPECT_EQ(Interfaces::supportedWiFiInterfaces(), std::vector<std::string>{"en0"});
  EXPECT_EQ(Interfaces::currentNetworkInfo("en0"), (foundation::Value{{"SSID", "velqo-wifi"}}));
  EXPECT_TRUE(Interfaces::currentNetworkInfo("lo0").is_null());
}

TEST_F(NetworkInterfaces, TestsSetTheTableAndTheJoinedNetwork) {
  Interfaces::setAddressesForTest({{"pdp_ip0", true, true, "127.0.0.3"}});
  Interfaces::setWiFiNetworkForTest(std::nullopt);
  EXPECT_EQ(Interfaces::addresses(), (std::vector<InterfaceAddress>{{"pdp_ip0", true, true, "127.0.0.3"}}));
  EXPECT_TRUE(Interfaces::currentNetworkInfo("en0").is_null());
}

}  // namespace
