#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "media/testing/free_ports.h"
#include "platform/base/virtual_clock.h"


// Waits (really, bounded) until done() holds; answers done().
bool waitFor(const std::function<bool()>& done, int timeoutMs);

// Two voice engines on 127.0.0.1, A and B, each with its own file audio device (A speaks the
// synthetic voice, B is silent) and one channel each, wired to each other.
// Both engines tick on one virtual audio clock that the test steps 10 ms at a time: each step
// waits (in real time, bounded) until both engines have run the tick and B has taken in every
// packet A sent, so that a loaded machine slows the call down instead of losing its sound.
class VoiceLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs the impairment seen by engines created after this call.
  void impairSentPackets(mediaengine::PacketImpairment impairment);
  // Creates both engines and their channels; A sends codec, B plays and receives it.
  void connect(const mediaengine::CodecInst& codec);
  void startCall();
  // Steps come no faster than real time from now on, for what keeps real time beside the ticks:
  // RTCP reports, the hold-back store's waits.
  void keepRealTime() { realTime_ = true; }
  // Runs the call for that long on the audio clock.
  void runFor(int milliseconds);
  // Runs the call until done() holds, for at most that long on the audio clock; answers done().
  bool runUntil(const std::function<bool()>& done, int milliseconds);

  std::shared_ptr<mediaengine::FileAudioDevice> deviceA_, deviceB_;
  std::unique_ptr<mediaengine::VoiceEngineImpl> engineA_, engineB_;
  int channelA_ = -1, channelB_ = -1;
  int portA_ = 0, portB_ = 0;

 private:
  // One 10 ms tick of both engines; false when they did not get through it in time.
  bool step();

  struct Counts;
  mediaengine::PacketImpairment impairment_;
  std::shared_ptr<foundation::VirtualClock> audioClock_;
  std::shared_ptr<Counts> counts_;
  int ticks_ = 0;
  bool realTime_ = false;
  std::chrono::steady_clock::time_point lastStep_;
};
