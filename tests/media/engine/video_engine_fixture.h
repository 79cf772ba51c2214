#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "media/engine/video/video_engine_impl.h"
#include "media/engine/video_capture/test_frame_capturer.h"
#include "media/testing/loss_relay.h"
#include "platform/base/virtual_clock.h"

// Initialises both engines, makes a channel on each and points them at each other on 127.0.0.1,
// each on a free port pair of its own (the RTP ports: the pairs' first).
void openLoopbackChannels(mediaengine::VideoEngineImpl& a, mediaengine::VideoEngineImpl& b, int& channelA,
                          int& channelB, int* portA = nullptr, int* portB = nullptr);

// Two video engines on 127.0.0.1: A films with the test camera and sends, B receives and
// renders into a recording renderer. Runs in real time.
class VideoLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Drops the sent packet with this index (0: the first packet A sends), once.
  void dropSentPacket(int index) { dropIndex_ = index; }
  // A's RTP goes to B through a loss relay with this rule (B's RTCP goes straight back); a
  // packet the rule has overtaken goes behind that many of its frame's packets.
  void sendThroughRelay(LossRelay::Rule rule, int reorderDepth = 2) {
    relayRule_ = std::move(rule);
    relayReorderDepth_ = reorderDepth;
  }
  // The same with a relay that delays packets as `delay` says.
  void delayThroughRelay(LossRelay::Delay delay) { relayDelay_ = std::move(delay); }
  // Creates both engines and channels and starts the call with the codec of that list entry.
  void connect(int codecIndex, bool nack);
  // The engines' timers (NACK repair, key-frame requests, reports) stand still from here on,
  // on a clock only the test could move: a loaded machine cannot run them out.
  void holdTimers();
  // A's camera sends a picture only once B showed the one before, or once A took a key-frame
  // request of B's: how many pictures go while a request is on its way no longer depends on how
  // fast a loaded machine answers. The picture after the one that lost dropSentPacket's packet
  // goes at once, as B learns of a lost last packet only from the next picture's.
  void paceCameraByView() { pacedByView_ = true; }
  // Waits until A's camera sent that many pictures and B rendered the last of them, bounded
  // generously (a loaded machine lags behind the camera).
  void runFrames(uint32_t frames);
  // A's camera sends a picture only when sendPictures says (needs holdTimers and a relay).
  void cameraByHand() { byHand_ = true; }
  // Sends that many pictures, each a frame interval (1/15 s) on the held clock after the one
  // before, and each once every datagram in flight (RTP through the relay, NACKs and the
  // packets resent for them) has landed and B's timers have run kTimersAfterPicture after the
  // picture before and at its own time, A having taken any key-frame request they sent:
  // packets arrive and timers run on the pictures' time, however loaded the machine.
  // `beforePicture`, when given, is called with each picture's number at that point. Then lets
  // the relay send what it still holds back.
  void sendPictures(uint32_t count, const std::function<void(uint32_t)>& beforePicture = nullptr);
  static constexpr double kTimersAfterPicture = 0.02;
  // Sends A a key-frame request to its RTCP port, as a peer would, and waits until A took it.
  // sendPictures counts it among the requests A took, beside B's: B's own must still reach A
  // before a picture goes.
  void askAForKeyFrame();
  // Every datagram A sent went through the relay and reached B, and A answered every NACK.
  bool networkQuiet() const;

  std::shared_ptr<mediaengine::TestFrameCapturer> camera_;
  std::shared_ptr<mediaengine::RecordingRenderer> view_;
  std::unique_ptr<mediaengine::VideoEngineImpl> engineA_, engineB_;
  int channelA_ = -1, channelB_ = -1, captureId_ = -1;
  std::atomic<int> sentPackets_{0};
  std::atomic<int> dropIndex_{-1};
  std::atomic<int> wrongPayloadTypes_{0};
  bool pacedByView_ = false;
  bool byHand_ = false;
  std::atomic<int64_t> pictureSending_{-1};  // the camera's picture A encodes now
  std::atomic<int64_t> pictureLosing_{-1};   // the picture that lost dropIndex_'s packet
  uint8_t payloadType_ = 0;
  int portA_ = 0, portB_ = 0;
  LossRelay::Rule relayRule_;
  LossRelay::Delay relayDelay_;
  int relayReorderDepth_ = 2;
  std::unique_ptr<LossRelay> relay_;
  std::shared_ptr<foundation::VirtualClock> timerClock_;
  int keyFramesAskedByTest_ = 0;  // askAForKeyFrame's

  // What B's size callback saw: (width, height, channel).
  static std::vector<std::tuple<int, int, int>> sizes();

 private:
  class ViewPacedCamera;
  class HandCamera;
  std::shared_ptr<HandCamera> handCamera_;
  bool viewCaughtUpBefore(int64_t picture) const;
};
