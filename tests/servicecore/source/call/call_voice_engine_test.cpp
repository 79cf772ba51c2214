// The call control over the real voice engine (no peer sends anything): a talking call whose
// peer stays silent for 20 seconds of the process clock is released with reason 0.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/engine/interface/engine_factory.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "platform/base/clock.h"
#include "platform/base/virtual_clock.h"
#include "servicecore/source/call/CallMsg.h"
#include "tests/servicecore/source/call/call_flow_fixture.h"
#include "tests/servicecore/source/call/sdp_description_fixture.h"

namespace {

// Guards the list below. The release callback captures nothing and reaches the list as a global,
// so the callback and the test both take this lock before touching it.
std::mutex g_voiceEngineReleaseLock;
std::vector<std::string> g_voiceEngineReleases;

TEST(CallOverVoiceEngineTest, TwentySilentSecondsReleaseTheCall) {
  {
    std::lock_guard guard(g_voiceEngineReleaseLock);
    g_voiceEngineReleases.clear();  // a repeat in the same process starts afresh
  }
  // The process clock moves only when the test advances it. It is installed before the core and
  // the machine are built, as are the environment and the engine factory.
  auto clock = std::make_shared<foundation::VirtualClock>(1456797600.0);
  foundation::setClock(clock);
  mediaengine::Environment environment;
  environment.bindAddress = "127.0.0.1";
  mediaengine::setEnvironment(environment);
  mediaengine::setEngineFactory({mediaengine::createVoiceEngine, nullptr});
  QVCore core(QVCoreServices{});
  core.m_callbacks.onCallReleased = [](QVCore*, const char* callId, int32_t reason) {
    std::lock_guard guard(g_voiceEngineReleaseLock);
    g_voiceEngineReleases.push_back(std::string(callId) + " " + std::to_string(reason));
  };
  {
    // The machine lives in this inner block so that it is destroyed before the factory, the
    // environment and the clock are taken away below.
    SignallingLogMachine machine(&core);
    machine.PrepareCallStateMachine();
    machine.makeCall("quiet", 0, "8002");
    CallMsg answer(CallMsg_ProtoBuf_200OK, 0);
    // The answer finds its session by this ID, so it has to match the one given to makeCall.
    answer.m_CallID = "quiet";
    // The peer's port: nobody sends from it.
    answer.m_pData = TestSdp("127.0.0.1", {{1, 40010, {0}, {"rtpmap:0 PCMU/8000"}}});
    machine.PostCallMsg(answer);
    machine.DispatchPending();
    ASSERT_NE(machine.FindSession("quiet"), nullptr);
    ASSERT_EQ(machine.FindSession("quiet")->GetCurStateName(), "stVoipTalking");
    EXPECT_EQ(machine.TakeSent(), (std::vector<std::string>{"15 0 sdp", "21 0"}));

    // The engine counts from the start of receiving.
    clock->advance(19.0);
    // Real time, not process time: it gives the engine a chance to act on the advanced clock, so
    // that a release that comes too early would be seen.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    machine.DispatchPending();
    EXPECT_EQ(machine.FindSession("quiet")->GetCurStateName(), "stVoipTalking");

    // Brings the total to 19 + 1.5 = 20.5 seconds, just past the limit of 20.
    clock->advance(1.5);
    // Waits on the steady clock because the process clock now stands still; the bound turns a
    // missing release into a failed check instead of a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (machine.FindSession("quiet")->GetCurStateName() == "stVoipTalking" &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      machine.DispatchPending();
    }
    EXPECT_EQ(machine.FindSession("quiet")->GetCurStateName(), "stContinueWaitBye200");
    // TakeSent hands out only what was sent since the previous call, so the two earlier entries do
    // not appear again.
    EXPECT_EQ(machine.TakeSent(), std::vector<std::string>{"22 0"});
    std::lock_guard guard(g_voiceEngineReleaseLock);
    EXPECT_EQ(g_voiceEngineReleases, std::vector<std::string>{"quiet 0"});
  }
  // These settings are global to the process and would otherwise carry over into later tests.
  mediaengine::setEngineFactory({});
  mediaengine::setEnvironment({});
  clock->shutdown();
  foundation::setClock(nullptr);
}

}  // namespace
