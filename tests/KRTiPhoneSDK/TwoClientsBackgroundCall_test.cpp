// A call that ends while the app is in the background ends for the other party too: the
// hang-up, or the answer to the other party's, leaves before the background lets the link go.
// B answers here, over the real call control and voice engine, and is sent to the background in
// each call; A calls from a child process (this test binary again, pointed at this process's
// service). The two sides take turns through files in the parent's sandbox. B's call signalling
// is held at the transport until the background check after the call has run: what leaves first
// is then decided by the order the client asks for, not by which thread is quicker.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/files.h"
#include "platform/net/reachability.h"
#include "platform/ui/application.h"
#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVprotobuf/call/CallEvent.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/tcp/QVTcpTransport.h"
#include "tests/KRTiPhoneSDK/call_fixture.h"
#include "tests/KRTiPhoneSDK/two_clients_fixture.h"
#include "tests/servicecore/loopback/LoopbackCalls.h"

namespace {

constexpr const char* kBackgroundCallerFilter = "TwoClientsBackgroundCaller.IsHungUpOnThenHangsUp";
constexpr const char* kBackgroundCallPortVariable = "VELQO_BACKGROUND_CALL_PORT";
constexpr const char* kBackgroundCallFolderVariable = "VELQO_BACKGROUND_CALL_FOLDER";
// B's turns, as files in its sandbox: A may place the second call; A may hang it up; A may end.
constexpr const char* kBackgroundCallAgainFile = "/call-again";
constexpr const char* kBackgroundHangUpFile = "/hang-up";
constexpr const char* kBackgroundCallDoneFile = "/done";
// Links open at the service: A's and B's, or A's alone.
constexpr std::size_t kBothLinks = 2;
constexpr std::size_t kALinkOnly = 1;

bool hasCallStatus(const RecordingCallDelegate& delegate, const std::string& callId, uint32_t status) {
  for (const VoIPCall& call : delegate.events) {
    if (call.callID == callId && call.callStatus == status) return true;
  }
  return false;
}

// The TCP transport, but while held a send of call signalling waits until let go.
class HoldingTransport final : public QVTransport {
 public:
  explicit HoldingTransport(QVTransport& tcp) : tcp_(tcp) {}

  int init(const QVTransportOps& ops) override { return tcp_.init(ops); }
  void quit() override {
    letGo();
    tcp_.quit();
  }
  void setKeepaliveInterval(int32_t ms) override { tcp_.setKeepaliveInterval(ms); }
  void setConnectTimeout(int32_t ms) override { tcp_.setConnectTimeout(ms); }
  int sendMessage(const uint8_t* frame, int32_t length, const char* host, int32_t port, int32_t linkMode) override {
    MsgLiteInner envelope;
    if (ProtoFrameBuffer::decodeMessage(&envelope, frame, length) == 0 &&
        envelope.type() == qvproto::kCallSignallingType) {
      std::unique_lock lock(lock_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return !held_; });
      --waiting_;
    }
    return tcp_.sendMessage(frame, length, host, port, linkMode);
  }
  void closeAll() override { tcp_.closeAll(); }
  int closeConnection(const char* host, int32_t port) override { return tcp_.closeConnection(host, port); }
  int32_t keepAlive(int32_t force) override { return tcp_.keepAlive(force); }
  int wakeup() override { return tcp_.wakeup(); }

  void hold() {
    std::lock_guard lock(lock_);
    held_ = true;
  }
  void letGo() {
    {
      std::lock_guard lock(lock_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // A send of call signalling waits.
  bool holdsASend() {
    std::lock_guard lock(lock_);
    return waiting_ > 0;
  }

 private:
  QVTransport& tcp_;
  std::mutex lock_;
  std::condition_variable changed_;
  bool held_ = false;
  int waiting_ = 0;
};

// One side: the facade over the real call control and voice engine, its media on files.
class BackgroundCallSide : public TwoClientsTest {
 protected:
  void SetUp() override {
    TwoClientsTest::SetUp();
    useRealVoiceCalls();
  }

  // The virtual clock moves on only a little while nothing happens: a call's timers stay close
  // to its media's real time.
  bool drive(const std::function<bool()>& done, double seconds) override {
    return driveUntil(h(), done, seconds, 0.05);
  }

  QVVoIPManagerImplement& voip() { return *facade().VoIPManagerImp(); }

  std::shared_ptr<RecordingCallDelegate> delegate_ = std::make_shared<RecordingCallDelegate>();
};

// The caller, A, in the child process. Skipped when run on its own.
class TwoClientsBackgroundCaller : public BackgroundCallSide {};

TEST_F(TwoClientsBackgroundCaller, IsHungUpOnThenHangsUp) {
  const char* port = std::getenv(kBackgroundCallPortVariable);
  const char* folderVariable = std::getenv(kBackgroundCallFolderVariable);
  if (!port || !folderVariable) GTEST_SKIP() << "the calling side of TwoClientsBackgroundCall, started by it";
  const std::string folder = folderVariable;
  foundation::files::writeAtomic(sdkBundle() + "/ServerAddr.xml", serverFile("127.0.0.1", std::atoi(port)));
  ASSERT_NO_FATAL_FAILURE(logInAs(kAccount, kToken, delegate_));

  // B hangs the first call up from the background.
  const std::string first = voip().makeCallWithType(0, kPeer);
  ASSERT_TRUE(drive([&] { return hasCallStatus(*delegate_, first, kVoIPCallAnswered); }, 30));
  ASSERT_TRUE(drive([&] { return hasCallStatus(*delegate_, first, kVoIPCallReleased); }, 60));

  // A hangs the second up while B is in the background.
  ASSERT_TRUE(drive([&] { return foundation::files::exists(folder + kBackgroundCallAgainFile); }, 60));
  const std::string second = voip().makeCallWithType(0, kPeer);
  ASSERT_TRUE(drive([&] { return hasCallStatus(*delegate_, second, kVoIPCallAnswered); }, 30));
  ASSERT_TRUE(drive([&] { return foundation::files::exists(folder + kBackgroundHangUpFile); }, 60));
  EXPECT_EQ(voip().releaseCall(second), 0);
  // Kept up until B has seen what it needs: a link that ends with the process ends the call too.
  ASSERT_TRUE(drive([&] { return foundation::files::exists(folder + kBackgroundCallDoneFile); }, 60));
}

// The answerer, B, in this process.
class TwoClientsBackgroundCall : public BackgroundCallSide {
 protected:
  // After the set-up, which resets the process's transport; before the facade starts the core.
  void SetUp() override {
    BackgroundCallSide::SetUp();
    qvcore_set_transport(&transport_);
    calls_ = std::make_unique<loopback::LoopbackCalls>(*service_, *comm_);
  }

  // The caller goes before the call relay: it may still be calling. The core goes before the
  // transport it was given.
  void TearDown() override {
    transport_.letGo();
    peer_.stop();
    calls_.reset();
    BackgroundCallSide::TearDown();
    qvcore_set_transport(nullptr);
  }

  // Holds B's call signalling until the call has ended here and the background check after it
  // has run (it lets the link go), with the end's signalling waiting at the transport; then lets
  // it go.
  void letTheEndGoAfterTheCheck(const std::function<bool()>& ended) {
    ASSERT_TRUE(drive([&] { return ended() && !linkEnabled.load() && transport_.holdsASend(); }, 30))
        << "the call did not end with its signalling on its way: ended " << ended() << ", link wanted "
        << linkEnabled.load() << ", a send held " << transport_.holdsASend();
    transport_.letGo();
  }

  // The newest incoming call's id once another than `previous` came.
  std::string incomingAfter(const std::string& previous) const {
    if (delegate_->incoming.empty()) return "";
    const std::string& line = delegate_->incoming.back();
    const std::string callId = line.substr(0, line.find('|'));
    return callId == previous ? "" : callId;
  }

  // Answers the call and goes to the background while it runs: the call records, so the link
  // stays.
  void answerAndLeaveForTheBackground(const std::string& callId) {
    EXPECT_EQ(voip().acceptCallWithType(callId, 0), 0);
    ASSERT_TRUE(drive([&] { return hasCallStatus(*delegate_, callId, kVoIPCallAnswered); }, 30));
    h().logs().clear();
    h().enterBackground();
    EXPECT_TRUE(h().logs().contains("getRecordingStatus=1"));
    EXPECT_EQ(service_->counts().linksOpen, kBothLinks) << "the call keeps B's link";
  }

  // Whether the relay passed `event` after the last `after` ("" for anywhere).
  bool relayedAfter(const std::string& event, const std::string& after) const {
    const std::vector<std::string> relayed = calls_->relayed();
    auto from = relayed.begin();
    if (!after.empty()) {
      const auto last = std::find(relayed.rbegin(), relayed.rend(), after);
      if (last == relayed.rend()) return false;
      from = last.base();
    }
    return std::find(from, relayed.end(), event) != relayed.end();
  }

  void tell(const char* file) { foundation::files::writeAtomic(h().sandboxRoot() + file, "yes"); }

  HoldingTransport transport_{QVTcpTransport::sharedInstance()};
  std::unique_ptr<loopback::LoopbackCalls> calls_;
};

TEST_F(TwoClientsBackgroundCall, AHangUpEitherWayReachesThePeerBeforeTheLinkGoes) {
  const std::string hangUpToA = std::string(kPeer) + " -> " + kAccount + " " + std::to_string(qvproto::kCallRelease);
  const std::string hangUpToB = std::string(kAccount) + " -> " + kPeer + " " + std::to_string(qvproto::kCallRelease);
  const std::string answerToA = std::string(kPeer) + " -> " + kAccount + " " + std::to_string(qvproto::kCallAnswer);
  ASSERT_NO_FATAL_FAILURE(logInAs(kPeer, "bob-token", delegate_));
  ASSERT_TRUE(peer_.start(kBackgroundCallerFilter, {std::string(kBackgroundCallPortVariable) + "=" + std::to_string(service_->port()),
                                          std::string(kBackgroundCallFolderVariable) + "=" + h().sandboxRoot()}));

  // B hangs up in the background: its hang-up reaches A, then the link goes.
  ASSERT_TRUE(drive([&] { return !incomingAfter("").empty(); }, 30));
  const std::string first = incomingAfter("");
  ASSERT_NO_FATAL_FAILURE(answerAndLeaveForTheBackground(first));
  transport_.hold();
  EXPECT_EQ(voip().releaseCall(first), 0);
  ASSERT_NO_FATAL_FAILURE(letTheEndGoAfterTheCheck([] { return true; }));
  EXPECT_TRUE(drive([&] { return relayedAfter(hangUpToA, ""); }, 30)) << "the hang-up never left";
  EXPECT_TRUE(drive([&] { return service_->counts().linksOpen == kALinkOnly; }, 30)) << "B's link stayed after the call";

  // Back in front, B logs in again and takes A's second call.
  const std::size_t logins = comm_->logins().size();
  net::Reachability::simulateStatus(net::ReachabilityStatus::ViaWiFi);
  ui::Application::shared().enterForeground();
  ASSERT_TRUE(drive([&] { return comm_->logins().size() > logins && comm_->logins().back().accepted; }, 30));
  tell(kBackgroundCallAgainFile);
  ASSERT_TRUE(drive([&] { return !incomingAfter(first).empty(); }, 30));
  const std::string second = incomingAfter(first);

  // A hangs up while B is in the background: B's answer to it reaches A, then the link goes.
  ASSERT_NO_FATAL_FAILURE(answerAndLeaveForTheBackground(second));
  transport_.hold();
  tell(kBackgroundHangUpFile);
  ASSERT_NO_FATAL_FAILURE(letTheEndGoAfterTheCheck([&] { return hasCallStatus(*delegate_, second, kVoIPCallReleased); }));
  EXPECT_TRUE(relayedAfter(hangUpToB, ""));
  EXPECT_TRUE(drive([&] { return relayedAfter(answerToA, hangUpToB); }, 30)) << "the answer to the hang-up never left";
  EXPECT_TRUE(drive([&] { return service_->counts().linksOpen == kALinkOnly; }, 30)) << "B's link stayed after the call";

  tell(kBackgroundCallDoneFile);
  int status = -1;
  ASSERT_TRUE(drive([&] { return (status = peer_.status()) >= 0; }, 60)) << "the caller did not finish";
  EXPECT_EQ(status, 0) << "A was hung up on, and then hung up";
}

}  // namespace
