// Video over a bad network: two video engines with the loss relay in A's RTP path, in real time.
// Whatever is lost, B shows pictures again from the next complete key frame on, and never a
// damaged one. The waits are for B's pictures, bounded generously.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/rtp_video/rtcp_feedback.h"
#include "media/engine/rtp_video/vp8_rtp.h"
#include "video_engine_fixture.h"
#include "voice_engine_fixture.h"

namespace mediaengine {
namespace {

constexpr int kVp8CodecEntry = 0;
constexpr int kH264CodecEntry = 1;
constexpr uint32_t kTicksPerFrame = 90000 / 15;  // the test camera's 15 pictures a second
constexpr int kWaitMs = 30'000;
constexpr int64_t kRandomLossPackets = 100;  // the first ones; the rest of the call goes clean

enum class Loss { kInFirstKeyFrame, kInLaterKeyFrame, kTwoPercent };

bool startsKeyFrame(bool h264, const RtpPacket& rtp) {
  if (h264) return h264PayloadStartsKeyFrame(rtp.payload.data(), rtp.payload.size());
  Vp8PayloadInfo info;
  return parseVp8Descriptor(rtp.payload.data(), rtp.payload.size(), info) && info.startOfFrame &&
         info.keyFrame;
}

// Sends a picture loss indication to A's RTCP port, as a peer wanting a key frame would.
void askForKeyFrame(int rtcpPort) {
  const auto pli = buildRtcpPli(1, 0);
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(rtcpPort));
  EXPECT_EQ(sendto(fd, pli.data(), pli.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
            static_cast<ssize_t>(pli.size()));
  close(fd);
}

using LossRow = std::tuple<int, bool, Loss>;  // codec entry, NACK, what is lost

class VideoThroughRelay : public VideoLoopbackTest, public ::testing::WithParamInterface<LossRow> {
 protected:
  // The camera's picture number of a packet, from its time stamp.
  int64_t frameOf(const RtpPacket& rtp) const {
    return static_cast<uint32_t>(rtp.timestamp - firstTimestamp_) / kTicksPerFrame;
  }

  // The relay's rule for the row; it notes the stream's first time stamp and the key frames.
  LossRelay::Rule ruleFor(Loss loss, bool h264) {
    return [this, loss, h264](const LossRelay::Packet& packet) {
      std::lock_guard guard(lock_);
      if (!timed_) firstTimestamp_ = packet.rtp.timestamp;
      timed_ = true;
      if (packet.copy == 0 && startsKeyFrame(h264, packet.rtp)) {
        keyStarts_.push_back(packet.index);
        keyFrames_.push_back(frameOf(packet.rtp));
      }
      if (loss == Loss::kTwoPercent) return random_(packet);
      // The first or the second key frame loses the packet after its start, or the start
      // itself when that is the whole frame.
      const size_t keyFrame = loss == Loss::kInFirstKeyFrame ? 0 : 1;
      if (packet.copy == 0 && keyStarts_.size() == keyFrame + 1 && !lossChosen_) {
        const int64_t start = keyStarts_[keyFrame];
        if (packet.index == start && packet.rtp.marker) lossChosen_ = true;
        if (packet.index == start + 1) lossChosen_ = true;
        if (lossChosen_) return LossRelay::Verdict::kDrop;
      }
      return LossRelay::Verdict::kForward;
    };
  }

  int64_t lastRendered() const { return view_->newestNumber(); }
  bool waitForPicture(int64_t number) {
    return waitFor([&] { return lastRendered() >= number; }, kWaitMs);
  }

  // Pictures are shown again after the loss, from the first one shown on in unbroken order,
  // none of them damaged.
  void expectPicturesResumeAfter(int64_t lossFrame, int64_t through) {
    const auto frames = view_->frames();
    std::vector<int64_t> after;
    int64_t previous = -1;
    for (const auto& frame : frames) {
      EXPECT_GT(frame.number, previous) << "in order, no picture twice";
      EXPECT_GE(frame.psnr, 30.0) << "picture " << frame.number << " damaged";
      previous = frame.number;
      if (frame.number > lossFrame) after.push_back(frame.number);
    }
    ASSERT_FALSE(after.empty()) << "nothing shown after picture " << lossFrame;
    EXPECT_GE(after.back(), through);
    for (size_t i = 1; i < after.size(); ++i)
      EXPECT_EQ(after[i], after[i - 1] + 1) << "picture " << after[i - 1] + 1 << " missing";
  }

  // The newest picture number among the packets lost so far.
  int64_t lastLossFrame() {
    const auto dropped = relay_->droppedPackets();
    std::lock_guard guard(lock_);
    int64_t frame = -1;
    for (const auto& packet : dropped) frame = std::max(frame, frameOf(packet.rtp));
    return frame;
  }

  std::mutex lock_;  // the relay's thread runs the rule
  bool timed_ = false;
  bool lossChosen_ = false;
  uint32_t firstTimestamp_ = 0;
  std::vector<int64_t> keyStarts_;  // indexes of the key frames' first packets
  std::vector<int64_t> keyFrames_;  // and their picture numbers
  LossRelay::Rule random_ = LossRelay::dropShare(0.02, 20240611, kRandomLossPackets);
};

TEST_P(VideoThroughRelay, PicturesResumeAtTheNextKeyFrame) {
  const auto [codec, nack, loss] = GetParam();
  const bool h264 = codec == kH264CodecEntry;
  sendThroughRelay(ruleFor(loss, h264));
  connect(codec, nack);
  auto sender = engineA_->channel(channelA_);
  auto receiver = engineB_->channel(channelB_);

  switch (loss) {
    case Loss::kInFirstKeyFrame:
      break;
    case Loss::kInLaterKeyFrame:
      ASSERT_TRUE(waitForPicture(4));
      askForKeyFrame(portA_ + 1);
      break;
    case Loss::kTwoPercent:
      ASSERT_TRUE(waitFor([&] { return relay_->seen() > kRandomLossPackets; }, kWaitMs));
      break;
  }
  ASSERT_TRUE(waitFor([&] { return relay_->dropped() > 0; }, kWaitMs)) << "nothing lost";
  // A resent packet may still be lost while the pictures come: wait past the newest loss.
  int64_t lossFrame = lastLossFrame(), through = 0;
  for (;;) {
    through = lossFrame + 12;
    ASSERT_TRUE(waitForPicture(through)) << "frozen at picture " << lastRendered();
    const int64_t newest = lastLossFrame();
    if (newest == lossFrame) break;
    lossFrame = newest;
  }

  if (loss == Loss::kTwoPercent) {
    EXPECT_GE(relay_->dropped(), 2u) << "the seed loses a few of the first packets";
  } else {
    // The lost packet belonged to the key frame.
    const auto dropped = relay_->droppedPackets();
    ASSERT_EQ(dropped.size(), 1u);
    std::lock_guard guard(lock_);
    const size_t keyFrame = loss == Loss::kInFirstKeyFrame ? 0 : 1;
    ASSERT_GT(keyFrames_.size(), keyFrame);
    EXPECT_EQ(frameOf(dropped.front().rtp), keyFrames_[keyFrame]);
  }
  expectPicturesResumeAfter(lossFrame, through);
  if (nack) {
    EXPECT_GE(receiver->nacksSent(), 1);
    EXPECT_GE(sender->retransmitted(), 1);
  } else {
    EXPECT_GE(receiver->plisSent(), 1);
    EXPECT_EQ(sender->retransmitted(), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Losses, VideoThroughRelay,
    ::testing::Combine(::testing::Values(kH264CodecEntry, kVp8CodecEntry), ::testing::Bool(),
                       ::testing::Values(Loss::kInFirstKeyFrame, Loss::kInLaterKeyFrame,
                                         Loss::kTwoPercent)),
    [](const auto& info) {
      const int codec = std::get<0>(info.param);
      const bool nack = std::get<1>(info.param);
      const Loss loss = std::get<2>(info.param);
      const char* lost = loss == Loss::kInFirstKeyFrame  ? "FirstKeyFrame"
                         : loss == Loss::kInLaterKeyFrame ? "LaterKeyFrame"
                                                          : "TwoPercent";
      return std::string(codec == kH264CodecEntry ? "H264" : "VP8") + (nack ? "_Nack_" : "_NoNack_") + lost;
    });

// Packets overtaken within their frame's burst, none lost. The receiver's timers stand still:
// only a packet of a later frame could make a missing one count as lost, and none comes before
// it, however loaded the machine.
struct Overtaking {
  int64_t period;  // one packet in so many
  int depth;       // goes behind so many of its frame's packets
};
constexpr Overtaking kEverySeventhBehindTwo{7, 2};
constexpr Overtaking kEveryTwentiethBehindOne{20, 1};
constexpr uint32_t kReorderedFrames = 60;

using ReorderRow = std::tuple<int, bool, Overtaking>;  // codec entry, NACK, reordering

class VideoReordered : public VideoLoopbackTest, public ::testing::WithParamInterface<ReorderRow> {};

TEST_P(VideoReordered, NothingIsTakenForLost) {
  const auto [codec, nack, overtaking] = GetParam();
  holdTimers();
  sendThroughRelay(LossRelay::overtakeEvery(overtaking.period), overtaking.depth);
  connect(codec, nack);
  runFrames(kReorderedFrames);
  auto sender = engineA_->channel(channelA_);
  auto receiver = engineB_->channel(channelB_);
  const auto frames = view_->frames();
  EXPECT_GE(frames.size(), kReorderedFrames * 95 / 100);
  int64_t previous = -1;
  for (const auto& frame : frames) {
    EXPECT_GT(frame.number, previous) << "in order, no picture twice";
    EXPECT_GE(frame.psnr, 30.0) << "picture " << frame.number << " damaged";
    previous = frame.number;
  }
  EXPECT_EQ(relay_->dropped(), 0u);
  EXPECT_GE(relay_->reordered(), 1u) << "the relay reordered the stream";
  EXPECT_EQ(receiver->plisSent(), 0);
  EXPECT_EQ(sender->keyFramesRequested(), 0);
  EXPECT_EQ(receiver->nacksSent(), 0);
  EXPECT_EQ(sender->retransmitted(), 0) << "resent without a loss";
}

INSTANTIATE_TEST_SUITE_P(
    Reorderings, VideoReordered,
    ::testing::Combine(::testing::Values(kH264CodecEntry, kVp8CodecEntry), ::testing::Bool(),
                       ::testing::Values(kEverySeventhBehindTwo, kEveryTwentiethBehindOne)),
    [](const auto& info) {
      const int codec = std::get<0>(info.param);
      const bool nack = std::get<1>(info.param);
      const Overtaking overtaking = std::get<2>(info.param);
      return std::string(codec == kH264CodecEntry ? "H264" : "VP8") + (nack ? "_Nack_" : "_NoNack_") +
             "Every" + std::to_string(overtaking.period) + "thBehind" + std::to_string(overtaking.depth);
    });

// Every 7th packet goes behind the next two, whichever pictures they belong to: at two or three
// packets a picture it mostly comes behind the next picture's, a frame interval late, as on a
// real network. The pictures go a frame interval apart on the held clock, so that is how late it
// comes on any machine: never lost, and after the first few never asked for again.
constexpr uint32_t kPicturesAcrossFrames = 300;
constexpr int kMostNeedlessResends = 10;

using AcrossFramesRow = std::tuple<int, bool>;  // codec entry, NACK

class VideoReorderedAcrossFrames : public VideoLoopbackTest,
                                   public ::testing::WithParamInterface<AcrossFramesRow> {};

TEST_P(VideoReorderedAcrossFrames, EveryPictureIsShownAndHardlyAnyResent) {
  const auto [codec, nack] = GetParam();
  holdTimers();
  cameraByHand();
  delayThroughRelay(LossRelay::delayEvery(7, 2));
  connect(codec, nack);
  sendPictures(kPicturesAcrossFrames);
  const int64_t last = kPicturesAcrossFrames - 1;
  EXPECT_TRUE(waitFor([&] { return view_->newestNumber() >= last; }, kWaitMs))
      << "picture " << last << " never shown";

  auto sender = engineA_->channel(channelA_);
  auto receiver = engineB_->channel(channelB_);
  const auto frames = view_->frames();
  EXPECT_EQ(frames.size(), kPicturesAcrossFrames);
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].number, static_cast<int64_t>(i)) << "in order, none missing";
    EXPECT_GE(frames[i].psnr, 30.0) << "picture " << frames[i].number << " damaged";
  }
  EXPECT_GE(relay_->delayed(), kPicturesAcrossFrames / 4) << "the relay held packets back";
  EXPECT_EQ(relay_->dropped(), 0u);
  EXPECT_EQ(receiver->plisSent(), 0);
  EXPECT_EQ(sender->keyFramesRequested(), 0);
  if (nack)
    EXPECT_LE(sender->retransmitted(), kMostNeedlessResends);
  else
    EXPECT_EQ(sender->retransmitted(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, VideoReorderedAcrossFrames,
    ::testing::Combine(::testing::Values(kH264CodecEntry, kVp8CodecEntry), ::testing::Bool()),
    [](const auto& info) {
      const int codec = std::get<0>(info.param);
      const bool nack = std::get<1>(info.param);
      return std::string(codec == kH264CodecEntry ? "H264" : "VP8") + (nack ? "_Nack" : "_NoNack");
    });

using VideoReports = VideoLoopbackTest;

TEST_F(VideoReports, TheReceiverReportsWhatWasLostAndTheSenderLearnsTheRoundTrip) {
  sendThroughRelay(LossRelay::dropFirstCopies({30, 45, 60}));
  connect(kVp8CodecEntry, false);
  unsigned short fractionLost = 0;
  unsigned int cumulativeLost = 0, extendedMax = 0, jitter = 0;
  int rttMs = 0;
  ASSERT_TRUE(waitFor(
      [&] {
        engineA_->GetSentRTCPStatistics(channelA_, fractionLost, cumulativeLost, extendedMax, jitter,
                                        rttMs);
        return cumulativeLost == 3 && rttMs > 0;
      },
      kWaitMs))
      << "lost " << cumulativeLost << ", round trip " << rttMs;
  EXPECT_GT(extendedMax, 60u);
  EXPECT_GE(engineA_->channel(channelA_)->reportsSent(), 1) << "sender reports";
  EXPECT_GE(engineB_->channel(channelB_)->reportsSent(), 1) << "receiver reports";
}

}  // namespace
}  // namespace mediaengine
