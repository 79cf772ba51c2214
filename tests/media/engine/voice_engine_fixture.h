#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "media/testing/free_ports.h"


// Waits (really, bounded) until done() holds; answers done().
bool waitFor(const std::function<bool()>& done, int timeoutMs);

// Two voice engines on 127.0.0.1, A and B, each with its own file audio device (A speaks the
// synthetic voice, B is silent) and one channel each, wired to each other.
class VoiceLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Installs the impairment seen by engines created after this call.
  void impairSentPackets(mediaengine::PacketImpairment impairment);
  // Creates both engines and their channels; A sends codec, B plays and receives it.
  void connect(const mediaengine::CodecInst& codec);
  void startCall();
  // Runs the call for that long in real time.
  static void runFor(int milliseconds);

  std::shared_ptr<mediaengine::FileAudioDevice> deviceA_, deviceB_;
  std::unique_ptr<mediaengine::VoiceEngineImpl> engineA_, engineB_;
  int channelA_ = -1, channelB_ = -1;
  int portA_ = 0, portB_ = 0;

 private:
  mediaengine::PacketImpairment impairment_;
};
