// The client API reaching the call state machine through the core's call-control seam.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/virtual_clock.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/KRTClientCallbacks.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "media/testing/RecordingEngine.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

std::mutex g_seamReleasedLock;
std::vector<std::string> g_seamReleased;

// Returns a copy made under the lock, so the polling loop can compare it without holding the lock
// while the callback adds an entry.
std::vector<std::string> SeamReleased() {
  std::lock_guard guard(g_seamReleasedLock);
  return g_seamReleased;
}

TEST(CallControlSeamTest, ClientReleaseOfAnUnknownCallComesBackReleasedWithReasonZero) {
  // The client keeps its state per process; both tests reset it at the start and at the end, so
  // neither depends on what ran before.
  KRTClient::resetProcessState();
  {
    std::lock_guard guard(g_seamReleasedLock);
    g_seamReleased.clear();  // a repeat in the same process starts afresh
  }
  auto clock = std::make_shared<foundation::VirtualClock>(1456797600.0);
  foundation::setClock(clock);
  // The core is given only the address of this local object, so the client must be uninitialized
  // before the function ends.
  FakeTransport transport;
  qvcore_set_transport(&transport);
  // Transport and services are in place before initialize; the first function supplies the call
  // state machine whose presence is checked afterwards.
  qvcore_set_services({
      [](QVCore& core) { return QVCallStateMachine::create(core); },
      [](QVCore& core) { return std::make_unique<FakeFileClient>(core); },
  });
  // The braces set each callback that is not assigned below to null.
  KRTClientCallbacks table{};
  table.onCallReleased = [](const char* callId, int32_t reason) {
    std::lock_guard guard(g_seamReleasedLock);
    g_seamReleased.push_back(std::string(callId) + " " + std::to_string(reason));
  };
  ASSERT_EQ(KRTClient::initialize(&table), 0);
  EXPECT_NE(QVCallStateMachine::current(), nullptr);

  // Asking for the release of an unknown call succeeds at once. The reason 175603 is not echoed:
  // the callback later reports 0.
  EXPECT_EQ(KRTClient::releaseCall("ghost", 175603), 0);
  // The callback comes from another thread, so the test polls. The limit uses the steady clock, as
  // nobody advances the virtual one.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (SeamReleased().empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(SeamReleased(), std::vector<std::string>{"ghost 0"});

  EXPECT_EQ(KRTClient::unInitialize(), 0);  // joins the machine's event thread
  EXPECT_EQ(QVCallStateMachine::current(), nullptr);
  KRTClient::resetProcessState();
  clock->shutdown();
  foundation::setClock(nullptr);
}

TEST(CallControlSeamTest, ClientMediaCallsReachTheEngineTheClientStarted) {
  KRTClient::resetProcessState();
  auto clock = std::make_shared<foundation::VirtualClock>(1456797600.0);
  foundation::setClock(clock);
  // Stands in for the media engines and counts them. It is created before initialize, so the
  // client's engines are the ones it records.
  RecordingEngine engine;
  engine.setCameras({{"Front Camera", "front-id", {{352, 288, 15}}, 90}});
  FakeTransport transport;
  qvcore_set_transport(&transport);
  qvcore_set_services({
      [](QVCore& core) { return QVCallStateMachine::create(core); },
      [](QVCore& core) { return std::make_unique<FakeFileClient>(core); },
  });
  KRTClientCallbacks table{};
  ASSERT_EQ(KRTClient::initialize(&table), 0);
  EXPECT_EQ(engine.liveVoiceEngines(), 1);
  EXPECT_EQ(engine.liveVideoEngines(), 1);

  EXPECT_EQ(KRTClient::setMute(true), 0);
  EXPECT_TRUE(engine.muted());
  CameraInfo* cameras = nullptr;
  // The return value is the number of cameras, here the one set above. ASSERT keeps the next line
  // from indexing a null pointer when the call fails.
  ASSERT_EQ(KRTClient::getCameraInfo(&cameras), 1);
  EXPECT_STREQ(cameras[0].uniqueId, "front-id");
  // Unlike releaseCall, sending a tone to an unknown call is refused with an error code.
  EXPECT_EQ(KRTClient::sendDTMF("nobody", '1'), 171500);

  EXPECT_EQ(KRTClient::unInitialize(), 0);  // the machine goes, and the engines with it
  EXPECT_EQ(engine.liveVoiceEngines() + engine.liveVideoEngines(), 0);
  // Checked apart from the engine count, because a reference could still be held after the engines
  // are gone.
  EXPECT_EQ(engine.outstandingReferences(), 0);
  KRTClient::resetProcessState();
  clock->shutdown();
  foundation::setClock(nullptr);
}

}  // namespace
