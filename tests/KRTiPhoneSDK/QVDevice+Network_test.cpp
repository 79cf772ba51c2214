/*
 * Feeds simulated reachability changes, radio technologies, interface addresses and phone calls
 * into the facade, then checks what its delegate hears and, for networks, what the core's globals
 * hold. A recording listener set as the delegate before each test keeps the reports in order.
 * Wi-Fi and loss of network come through once the loop is idle, while cellular needs the virtual
 * clock moved past two delayed readings. Addresses and radio technology are set before the change
 * is simulated, so the facade finds them when it reacts.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "platform/net/interfaces.h"
#include "platform/net/reachability.h"
#include "platform/net/telephony.h"
#include "servicecore/source/servicecore_globals.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

namespace {

using net::InterfaceAddress;
using net::ReachabilityStatus;

// Records what the facade tells the app about networks and phone calls.
class NetworkListener : public foundation::Object, public QVDeviceDelegate {
 public:
  void onReachbilityChanged(int64_t networkType) override { networkTypes.push_back(networkType); }
  // Calls are reported off the main thread, so the list is filled under the mutex, and the thread
  // is noted here, inside the callback, where it can still be told.
  void onSystemEvents(int32_t event) override {
    std::lock_guard lock(mutex);
    systemEvents.push_back({event, foundation::isMainThread()});
  }

  // Repeats are kept, so a change reported twice shows up as an extra entry.
  std::vector<int64_t> networkTypes;
  std::mutex mutex;
  std::vector<std::pair<int32_t, bool>> systemEvents;  // event, on the main thread
};

class NetworkType : public DeviceTest {
 protected:
  // A new listener for each test means its lists start empty and can be compared whole.
  void SetUp() override {
    DeviceTest::SetUp();
    listener_ = foundation::make<NetworkListener>();
    facade().setDelegate(listener_);
    foundation::NotificationCenter::defaultCenter().post(kQVSdkLogNotification);
  }

  static std::size_t logLines(const testkit::LogCapture& logs, const std::string& text) {
    std::size_t count = 0;
    // The comparison adds 0 or 1, so a line holding the text twice still counts once.
    for (const auto& line : logs.lines()) count += line.find(text) != std::string::npos;
    return count;
  }

  std::shared_ptr<NetworkListener> listener_;
};

TEST_F(NetworkType, WiFiIsReportedAtOnceWithItsAddressAndName) {
  // The loopback entry is up and has an IPv4 address too, yet the address expected below is that
  // of en0.
  net::Interfaces::setAddressesForTest({{"lo0", true, true, "127.0.0.1"}, {"en0", true, true, "127.0.0.9"}});
  net::Interfaces::setWiFiNetworkForTest("office");
  net::Reachability::simulateStatus(ReachabilityStatus::ViaWiFi);
  h().runUntilIdle();

  EXPECT_EQ(listener_->networkTypes, std::vector<int64_t>{kQVNetworkWifi});
  EXPECT_EQ(facade().curNetWorkType(), kQVNetworkWifi);
  EXPECT_EQ(g_NetworkType.load(), 1);
  EXPECT_EQ(g_NetIP, "127.0.0.9");
  EXPECT_EQ(qvcore_net_id(), "office");
  EXPECT_TRUE(h().logs().contains("[KRTCallService]reachabilityChanged NetStatus=2, NetworkType=0"));
}

TEST_F(NetworkType, LosingTheNetworkIsReportedAtOnceAndTheCoreTriesAnyway) {
  net::Interfaces::setAddressesForTest({});
  net::Interfaces::setWiFiNetworkForTest(std::nullopt);
  net::Reachability::simulateStatus(ReachabilityStatus::NotReachable);
  h().runUntilIdle();

  EXPECT_EQ(listener_->networkTypes, std::vector<int64_t>{kQVNetworkNone});
  EXPECT_EQ(g_NetworkType.load(), 6) << "the core takes no network for one of unknown kind";
  EXPECT_EQ(g_NetIP, "0.0.0.0");
  EXPECT_EQ(qvcore_net_id(), "");
}

// The clock reads whole seconds since 1970, so each step stays clear of the due times.
TEST_F(NetworkType, CellularIsReportedAfterTwoReadingsOfTheRadio) {
  facade();
  net::TelephonyNetworkInfo::setRadioAccessTechnologyForTest(net::radio::kHSDPA);
  net::Reachability::simulateStatus(ReachabilityStatus::ViaCellular);
  h().advance(0.95);
  EXPECT_TRUE(listener_->networkTypes.empty());
  EXPECT_EQ(logLines(h().logs(), "reachabilityChangedWLAN"), 0u);

  h().advance(0.1);  // 1.05 s
  EXPECT_EQ(logLines(h().logs(), "[KRTCallService]reachabilityChangedWLAN NetworkType=3"), 1u);
  // Changed between the two readings: the first has already logged 3 for HSDPA, so a report of 4G
  // can only come from the second, due between 1.15 and 1.25 s.
  net::TelephonyNetworkInfo::setRadioAccessTechnologyForTest(net::radio::kLTE);
  h().advance(0.1);  // 1.15 s
  EXPECT_TRUE(listener_->networkTypes.empty());

  h().advance(0.1);  // 1.25 s
  EXPECT_EQ(listener_->networkTypes, std::vector<int64_t>{kQVNetwork4G}) << "only the last reading counts";
  EXPECT_EQ(g_NetworkType.load(), 2);
  // A long further wait shows that one change gives one report, with no later reading adding
  // another.
  h().advance(10);
  EXPECT_EQ(listener_->networkTypes.size(), 1u);
}

// Each name is checked twice, directly through the mapping and then as the radio's current
// technology read by the facade. A name the mapping does not know, such as "NR", and an empty one
// both give 0.
TEST_F(NetworkType, RadioTechnologiesMapToGenerations) {
  const struct {
    const char* technology;
    int64_t type;
  } cases[] = {
      {"GPRS", 4},         {"Edge", 4},         {"WCDMA", 3},        {"HSDPA", 3}, {"HSUPA", 3},
      {"CDMA1x", 3},       {"CDMAEVDORev0", 3}, {"CDMAEVDORevA", 3}, {"CDMAEVDORevB", 3},
      {"eHRPD", 3},        {"LTE", 2},          {"NR", 0},           {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.technology);
    EXPECT_EQ(QVDevice::ios7NetworkType(c.technology), c.type);
    net::TelephonyNetworkInfo::setRadioAccessTechnologyForTest(c.technology);
    EXPECT_EQ(facade().NetworkTypeFromStatusBar(), c.type);
  }
}

// The flags after the interface name say whether it is up and whether the address is IPv4. In the
// first row pdp_ip0 is listed before en0 and still loses, so the kind of interface decides, not
// its place; between two addresses of en0 the later one wins.
TEST_F(NetworkType, TheReportedAddressIsWiFisElseCellularsElseNone) {
  const struct {
    const char* name;
    std::vector<InterfaceAddress> interfaces;
    const char* address;
  } cases[] = {
      {"Wi-Fi first", {{"pdp_ip0", true, true, "127.0.0.3"}, {"en0", true, true, "127.0.0.2"}}, "127.0.0.2"},
      {"Wi-Fi down", {{"en0", false, true, "127.0.0.2"}, {"pdp_ip0", true, true, "127.0.0.3"}}, "127.0.0.3"},
      {"IPv6 only", {{"en0", true, false, "fe80::1"}}, "0.0.0.0"},
      {"the last address", {{"en0", true, true, "127.0.0.2"}, {"en0", true, true, "127.0.0.4"}}, "127.0.0.4"},
      {"none", {}, "0.0.0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    net::Interfaces::setAddressesForTest(c.interfaces);
    EXPECT_EQ(QVDevice::getIPAddress(), c.address);
  }
  EXPECT_TRUE(QVDevice::getIPAddresses().empty());
}

// Incoming and connected both arrive as event 2, disconnected as 3 and dialing as 1. The false in
// each pair means off the main thread, and comparing whole lists also requires the events to keep
// the order of the calls.
TEST_F(NetworkType, PhoneCallsReachTheDelegateOnABackgroundQueue) {
  facade();
  for (auto state : {net::PhoneCallState::Incoming, net::PhoneCallState::Connected,
                     net::PhoneCallState::Disconnected, net::PhoneCallState::Dialing}) {
    net::CallCenter::simulateCall({"call-1", state});
  }
  h().runUntilIdle();
  const std::vector<std::pair<int32_t, bool>> expected{{2, false}, {2, false}, {3, false}, {1, false}};
  EXPECT_EQ(listener_->systemEvents, expected);
}

}  // namespace
