#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "servicecore/source/QVFileClient.h"
#include "platform/testing/harness.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackService.h"

// One facade test's world: the platform harness (virtual clock, manual queues, sandbox and a
// bundle of its own), the real core over the TCP transport with the fake call control and file
// client, and the loopback communication service on 127.0.0.1. The test's SDK bundle holds the
// real error descriptions and a server-address file whose connector is the loopback service.
// The facade starts on first use of facade(); the harness's teardown shuts it down.
class DeviceTest : public ::testing::Test {
 protected:
  static constexpr char kAppId[] = "loopback-app";
  static constexpr char kAccount[] = "alice";
  static constexpr char kToken[] = "alice-token";
  static constexpr char kPeer[] = "bob";

  void SetUp() override;
  void TearDown() override;

  QVDevice& facade() { return *QVDevice::sharedInstance(); }
  testkit::Harness& h() { return *harness_; }

  // The SDK bundle folder of the test's app bundle.
  std::string sdkBundle() const;
  // A server-address file whose connector is host:port.
  static std::string serverFile(const std::string& host, int port, int fileServerPort = 1);
  // The core's connector as "host:port".
  static std::string connector();

  // Logs kAccount in through the core's own API, past the facade's login, and
  // waits until the service has accepted it.
  void logInThroughCore();
  // Shuts the facade down as the end of the process would.
  static void shutDownFacade();

  // Set before SetUp to give the core another file client than the fake (which refuses
  // attachments) and the server-address file another file server than the unused port 1.
  std::function<std::unique_ptr<QVFileClient>(QVCore&)> fileClientFactory_;
  int fileServerPort_ = 1;

  std::unique_ptr<testkit::Harness> harness_;
  std::unique_ptr<loopback::LoopbackService> service_;
  std::unique_ptr<loopback::LoopbackCommService> comm_;
};

// Threads of this process now.
std::size_t processThreads();

// Drives this process's facade until `done`: pumps its main loop and lets the virtual clock
// follow real time (at most `step` seconds a move), so that the core's timers (time-outs,
// reconnection, heartbeats) run as on a real clock and none comes sooner than there: a time-out
// cannot overtake an answer that a loaded machine is slow to deliver. A test that wants a timer
// sooner advances the clock itself. False when `seconds` of real time passed first.
bool driveUntil(testkit::Harness& h, const std::function<bool()>& done, double seconds, double step = 0.5);
// Starts this test binary again in a child process that runs only the tests of `filter`
// ("--gtest_filter=..."), with this process's environment and the `extra` "NAME=value" entries,
// which replace inherited ones of the same name (the core is one per process: a second client
// needs a process of its own). Its pid, or -1.
pid_t startThisTestBinary(const std::string& filter, const std::vector<std::string>& extra);
