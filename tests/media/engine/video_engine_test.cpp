/*
 * Runs whole calls between two engines on the loopback address, once with H.264 and once with VP8,
 * and checks what B shows and how losses were repaired. A test chooses its loss and pacing first,
 * then calls connect, sends its pictures and judges the frames recorded by view_. With NACK on a
 * lost packet must be resent; with it off a key frame must take its place.
 */
#include <gtest/gtest.h>

#include <thread>
#include <tuple>

#include "video_engine_fixture.h"
#include "voice_engine_fixture.h"

namespace mediaengine {
namespace {

constexpr int kVp8Entry = 0;
constexpr int kH264Entry = 1;

// Allows gaps between numbers, but no repeat or step back; atLeast bounds how many pictures may be
// missing.
void expectSmoothPictures(const std::vector<RecordingRenderer::Rendered>& frames, size_t atLeast) {
  EXPECT_GE(frames.size(), atLeast);
  int64_t previous = -1;
  for (const auto& frame : frames) {
    EXPECT_GT(frame.number, previous) << "in order, no duplicate";
    previous = frame.number;
    EXPECT_GE(frame.psnr, 30.0) << "picture " << frame.number;
  }
}

class VideoCall : public VideoLoopbackTest, public ::testing::WithParamInterface<int> {};

TEST_P(VideoCall, FifteenFramesASecondArriveInOrderAndSharp) {
  connect(GetParam(), true);
  runFrames(60);
  expectSmoothPictures(view_->frames(), 55);
  // One entry for 60 pictures: the size callback comes on a change of size, not with each picture.
  EXPECT_EQ(sizes(), (std::vector<std::tuple<int, int, int>>{{352, 288, channelB_}}));
  EXPECT_EQ(wrongPayloadTypes_, 0);
  unsigned int bytesSent = 0, packetsSent = 0, bytesReceived = 0, packetsReceived = 0;
  engineB_->GetRTPStatistics(channelB_, bytesSent, packetsSent, bytesReceived, packetsReceived);
  EXPECT_EQ(packetsReceived, static_cast<unsigned int>(sentPackets_.load()));
}

TEST_P(VideoCall, LostPacketIsResentWhenNackIsOn) {
  // The pictures go a frame interval apart on the held clock, each once the resends for the one
  // before have landed: the lost packet is asked for once it waited out the reordering wait, and
  // its resend comes before the repair could give up, however loaded the machine.
  holdTimers();
  cameraByHand();
  // Drops the packet with index 40 the first time only, so its resend gets through.
  sendThroughRelay(LossRelay::dropFirstCopies({40}));
  connect(GetParam(), true);
  sendPictures(60);
  EXPECT_TRUE(waitFor([&] { return view_->newestNumber() >= 59; }, 30'000));
  expectSmoothPictures(view_->frames(), 60);
  auto sender = engineA_->channel(channelA_);
  auto receiver = engineB_->channel(channelB_);
  EXPECT_GE(receiver->nacksSent(), 1);
  EXPECT_GE(sender->retransmitted(), 1);
  EXPECT_EQ(receiver->plisSent(), 0);
}

TEST_P(VideoCall, LostPacketBringsAKeyFrameWhenNackIsOff) {
  paceCameraByView();
  dropSentPacket(40);
  connect(GetParam(), false);
  runFrames(60);
  expectSmoothPictures(view_->frames(), 55);
  // With the check above, between 55 and 59 pictures are shown.
  EXPECT_LT(view_->frames().size(), 60u) << "the broken pictures are skipped";
  EXPECT_GE(engineB_->channel(channelB_)->plisSent(), 1);
  EXPECT_GE(engineA_->channel(channelA_)->keyFramesRequested(), 1);
  EXPECT_EQ(engineA_->channel(channelA_)->retransmitted(), 0);
}

TEST_P(VideoCall, CaptureSizeChangeReachesThePeer) {
  connect(GetParam(), true);
  // Set before the wait, so the camera cannot run past 60 pictures. The size changes after about
  // 25 of them, leaving enough at 640 x 480.
  camera_->limitFrames(60);
  waitFor([&] { return camera_->framesSent() >= 25; }, 10'000);
  camera_->setSize(640, 480);
  runFrames(60);
  const auto frames = view_->frames();
  expectSmoothPictures(frames, 55);
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.back().width, 640);
  EXPECT_EQ(sizes(), (std::vector<std::tuple<int, int, int>>{{352, 288, channelB_},
                                                              {640, 480, channelB_}}));
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoCall, ::testing::Values(kH264Entry, kVp8Entry),
                         [](const auto& info) { return info.param == kH264Entry ? "H264" : "VP8"; });

}  // namespace
}  // namespace mediaengine
