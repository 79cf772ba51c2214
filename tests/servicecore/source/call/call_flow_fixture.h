#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "media/testing/RecordingEngine.h"
#include "platform/base/virtual_clock.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/source/call/sdp_description_fixture.h"

// A machine that records what it sends: "<message id> <status>[ sdp]".
class SignallingLogMachine : public QVCallStateMachine {
 public:
  using QVCallStateMachine::QVCallStateMachine;
  int SendCallSignalling(const CallMsg& message) override;
  std::vector<std::string> TakeSent();

 private:
  std::mutex m_SentLock;
  std::vector<std::string> m_Sent;
};

// Whole calls on a started machine driven by hand on a virtual clock, over the recording engine
// (PCMU, G729 and telephone-event; VP8 and H264; a front camera with one format, chosen). What
// is sent, reported to the client and asked of the engine is recorded.
class CallFlowTest : public ::testing::Test {
 protected:
  static constexpr double kStart = 1456797600.0;

  void SetUp() override;
  void TearDown() override;

  // A message of the peer for the call; with an SDP offering or answering audio (and video).
  void Receive(uint32_f id, const std::string& callId, uint32_f status = 0);
  void ReceiveWithSdp(uint32_f id, const std::string& callId, bool video, int audioPort = 40000,
                      int videoPort = 40002);
  void ReceiveSdp(uint32_f id, const std::string& callId, const std::vector<TestSdpMedia>& media);
  // Runs due timers and queued messages.
  void Run() { machine_->DispatchPending(); }
  void Advance(double seconds) {
    clock_->advance(seconds);
    Run();
  }
  std::string StateOf(const std::string& callId);
  std::vector<std::string> Sent() { return machine_->TakeSent(); }
  // Reports to the client since the last call, as text lines.
  static std::vector<std::string> TakeReports();
  // Reports and what was sent ("sent <message id> <status>[ sdp]") since the last call, in the
  // order they happened.
  static std::vector<std::string> TakeTimeline();
  // Engine calls since the last call.
  std::vector<std::string> TakeCalls(const std::string& prefix = "");

  // An outgoing call answered by the peer (talking), records cleared.
  void Talking(const std::string& callId, bool video);
  // An incoming call accepted and acknowledged (talking), records cleared.
  void Answered(const std::string& callId, bool video);

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::unique_ptr<RecordingEngine> engine_;
  std::unique_ptr<QVCore> core_;
  std::unique_ptr<SignallingLogMachine> machine_;
  int localView_ = 0;
  int remoteView_ = 0;
};
