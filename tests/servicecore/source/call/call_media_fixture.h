#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/testing/RecordingEngine.h"
#include "platform/base/virtual_clock.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"

// A video codec of the test engines: 352x288@15, 300 kbit/s.
mediaengine::VideoCodec CallTestVideoCodec(uint8_t payloadType, mediaengine::VideoCodecType type);

// A started call state machine (driven by hand, no event thread) over the recording engine,
// which offers PCMU, G729 and telephone-event, VP8 and H264, and a front camera with two formats
// and a back camera with none. Reports to the client are recorded as text lines.
class CallMediaTest : public ::testing::Test {
 public:
  static mediaengine::CodecInst AudioCodec(int payloadType, const char* name, int rate);

 protected:
  static constexpr double kStart = 1456797600.0;

  void SetUp() override;
  void TearDown() override;

  // A received call with the given media (its session created through the queue), or an outgoing
  // one, which becomes the current call.
  QVcallsession* AddCall(const std::string& callId, int audioChannel, int videoChannel = -1,
                         int captureId = -1, bool video = false, bool outgoing = false);
  // Messages waiting in the queue, as "id status callId type", taken out of it.
  std::vector<std::string> TakeQueued();
  static std::vector<std::string> Reports();

  // The codec list of the system's own voice engine database: PCMU, PCMA, iLBC, AMR, G729, SILK
  // at 8, 12 and 16 kHz, telephone-event.
  static std::vector<mediaengine::CodecInst> FullAudioCodecs();
  // A fresh machine over an engine that lists these audio codecs (sessions made before are gone).
  void UseAudioCodecs(const std::vector<mediaengine::CodecInst>& codecs);

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::unique_ptr<RecordingEngine> engine_;
  std::unique_ptr<QVCore> core_;
  std::unique_ptr<QVCallStateMachine> machine_;
  int frontView_ = 0;
  int remoteView_ = 0;
};
