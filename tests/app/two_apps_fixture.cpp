/*
 * Lets one test process start a second copy of its own binary and run a chat app in each. The
 * parent passes its service's port and a file path through the environment; the child points its
 * app at that port, logs in and writes the file, which releases the parent. The waits keep driving
 * the main loop, because this process has to go on working while the other one logs in or ends.
 */
#include "tests/app/two_apps_fixture.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>

#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/remote_config.h"

namespace {

constexpr const char* kTwoAppsPortVariable = "VELQO_TWO_APPS_PEER_PORT";
constexpr const char* kTwoAppsReadyVariable = "VELQO_TWO_APPS_PEER_READY";

}  // namespace

bool pumpUntilLoggedInAgain(testkit::Harness& h, std::size_t connectsBefore, double seconds) {
  const auto& center = h.notifications();
  return h.pumpUntil(
      [&] {
        // The count must have grown and the newest announcement must carry 200. An older success
        // does not count, nor does a new one followed by a failure.
        const auto* last = center.last(kNotificationConnected);
        return center.count(kNotificationConnected) > connectsBefore && last &&
               chatErrorOf(last->object).errorCode() == 200;
      },
      seconds);
}

void TwoAppsTest::TearDown() {
  if (peer_ > 0) {
    // The peer is killed and reaped before the base fixture takes down what it was connected to;
    // without waitpid it would remain a zombie.
    kill(peer_, SIGKILL);
    waitpid(peer_, nullptr, 0);
    peer_ = 0;
  }
  DeviceTest::TearDown();
}

void TwoAppsTest::setUpApp(const std::string& account, const std::string& token) {
  foundation::Value details = foundation::Value::object();
  details["appKey"] = kAppId;
  details["appToken"] = token;
  services::RemoteConfig::shared().set(kIMDetailsParameter, foundation::json::compact(details));
  UserModel::sharedInstance()->setUserID(account);
  facade().setDelegate(DeviceDelegateHelper::sharedInstance());
}

int64_t TwoAppsTest::logInApp() {
  int64_t code = 0;
  // Observing starts before logIn(), so an early answer is not missed. The block holds a reference
  // to the local `code`, so the observer has to be removed before this returns.
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationConnected,
                                                              [&code](const foundation::Notification& n) {
                                                                const int64_t got = chatErrorOf(n.object).errorCode();
                                                                // A code of 100 does not end the wait; the next
                                                                // different code does.
                                                                if (got != 100) code = got;
                                                              });
  DemoGlobalClass::logIn();
  const bool answered = driveUntil(h(), [&] { return code != 0; }, 20);
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  return answered ? code : -1;
}

bool TwoAppsTest::joinParentService() {
  const char* port = std::getenv(kTwoAppsPortVariable);
  if (!port || !std::getenv(kTwoAppsReadyVariable)) return false;
  return foundation::files::writeAtomic(sdkBundle() + "/ServerAddr.xml", serverFile("127.0.0.1", std::atoi(port)));
}

bool TwoAppsTest::tellParentReady() {
  const char* ready = std::getenv(kTwoAppsReadyVariable);
  return ready && foundation::files::writeAtomic(ready, "ready");
}

std::string TwoAppsTest::readyFile() { return h().sandboxRoot() + "/two-apps-peer-ready"; }

bool TwoAppsTest::startPeer(const std::string& filter, const std::vector<std::string>& extra) {
  // A file left behind would make the new peer look ready at once.
  foundation::files::remove(readyFile());  // the last peer's
  std::vector<std::string> environment{std::string(kTwoAppsPortVariable) + "=" + std::to_string(service_->port()),
                                       std::string(kTwoAppsReadyVariable) + "=" + readyFile()};
  environment.insert(environment.end(), extra.begin(), extra.end());
  peer_ = startThisTestBinary(filter, environment);
  if (peer_ <= 0) return false;
  // The wait also ends when the peer exits early, so the file is checked once more: a peer that
  // ended without writing it gives false.
  return driveUntil(h(), [&] { return foundation::files::exists(readyFile()) || peerStatus() >= 0; }, 30) &&
         foundation::files::exists(readyFile());
}

int TwoAppsTest::peerStatus() {
  int status = 0;
  // The status can be collected once. That call clears peer_, and later calls return -1, just as
  // for a running peer.
  if (peer_ <= 0 || waitpid(peer_, &status, WNOHANG) != peer_) return -1;
  peer_ = 0;
  // A peer ended by a signal has no exit code and is reported as 128.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

int TwoAppsTest::waitForPeer(double seconds) {
  int status = -1;
  driveUntil(h(), [&] { return (status = peerStatus()) >= 0; }, seconds);
  return status;
}
