#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/KRTiPhoneSDK/device_fixture.h"

// Pumps this process's main loop until the app has announced a login that succeeded
// ("KNOTIFICATION_onConnected" with 200) as the last of more than `connectsBefore` such
// announcements: false after `seconds` of real time.
bool pumpUntilLoggedInAgain(testkit::Harness& h, std::size_t connectsBefore, double seconds = 30);

// Two app instances over the loopback communication service, each over the real facade and
// core. This process is one app; the other is this test binary again in a child process
// (the core is one per process), running only the peer test named by a filter, pointed at
// this process's service and telling it through a file when it has logged in.
class TwoAppsTest : public DeviceTest {
 protected:
  void TearDown() override;

  // The app's communication settings and shared user for `account`; the app's delegate answers.
  void setUpApp(const std::string& account, const std::string& token);
  // DemoGlobalClass's login, answered through "KNOTIFICATION_onConnected": the service's code,
  // -1 without an answer.
  int64_t logInApp();

  // In the child: points the app at the parent's service. False when this process was not
  // started as a peer (the peer test then skips).
  bool joinParentService();
  // In the child, once logged in: tells the parent it may go on.
  bool tellParentReady();

  // In the parent: starts the peer running the tests of `filter` ("--gtest_filter=...") with
  // the `extra` "NAME=value" entries in its environment, and waits until it has logged in.
  // False when it could not start or never got ready. A peer may be started again once the
  // last one ended.
  bool startPeer(const std::string& filter, const std::vector<std::string>& extra = {});
  // The peer's exit status once it ended; -1 while it runs.
  int peerStatus();
  // Waits for the peer to end: its exit status, -1 when it ran past `seconds`.
  int waitForPeer(double seconds);

 private:
  std::string readyFile();

  pid_t peer_ = 0;
};
