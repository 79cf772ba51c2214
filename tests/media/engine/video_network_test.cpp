// Video over a bad network: two video engines with the loss relay in A's RTP path, in real time.
// Whatever is lost, B shows pictures again from the next complete key frame on, and never a
// damaged one. The waits are for B's pictures, bounded generously.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "media/engine/rtp_video/h264_rtp.h"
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
      ASSERT_NO_FATAL_FAILURE(askAForKeyFrame());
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
// comes on any machine. Until the reordering wait has learnt that, the first such packet is
// taken for lost: asked for again with NACK, or without NACK its picture is given up for a key
// frame; then none is.
constexpr uint32_t kPicturesAcrossFrames = 300;
constexpr int kMostNeedlessResends = 10;
constexpr uint32_t kLeastShownWithoutNack = 285;
constexpr int kMostKeyFramesWithoutNack = 2;

using AcrossFramesRow = std::tuple<int, bool>;  // codec entry, NACK

class VideoReorderedAcrossFrames : public VideoLoopbackTest,
                                   public ::testing::WithParamInterface<AcrossFramesRow> {};

TEST_P(VideoReorderedAcrossFrames, HardlyAnyPictureIsLostAndHardlyAnyResent) {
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
  EXPECT_GE(frames.size(), nack ? kPicturesAcrossFrames : kLeastShownWithoutNack);
  int64_t previous = -1;
  for (const auto& frame : frames) {
    EXPECT_GT(frame.number, previous) << "in order, no picture twice";
    EXPECT_GE(frame.psnr, 30.0) << "picture " << frame.number << " damaged";
    previous = frame.number;
  }
  EXPECT_GE(relay_->delayed(), kPicturesAcrossFrames / 4) << "the relay held packets back";
  EXPECT_EQ(relay_->dropped(), 0u);
  if (nack) {
    EXPECT_LE(sender->retransmitted(), kMostNeedlessResends);
    EXPECT_EQ(receiver->plisSent(), 0);
  } else {
    EXPECT_EQ(sender->retransmitted(), 0);
    EXPECT_LE(receiver->plisSent(), kMostKeyFramesWithoutNack);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, VideoReorderedAcrossFrames,
    ::testing::Combine(::testing::Values(kH264CodecEntry, kVp8CodecEntry), ::testing::Bool()),
    [](const auto& info) {
      const int codec = std::get<0>(info.param);
      const bool nack = std::get<1>(info.param);
      return std::string(codec == kH264CodecEntry ? "H264" : "VP8") + (nack ? "_Nack" : "_NoNack");
    });

// A network that loses packets and never reorders them, NACK off: each loss costs a key frame,
// and it is asked for as soon as the loss shows, not a reordering wait later. The pictures go a
// frame interval apart on the held clock, B's timers run shortly after each picture and at the
// next one's time, and A takes the key-frame requests they send before that picture: a loss
// whose gap showed by one picture's time is given up, and a key frame asked for, by the next
// (unless a request went less than kPliSpacingSeconds before), and that picture is the key
// frame. As many pictures are shown as when a later frame's packet ended the wait at once.
enum class Losing { kFivePercent, kInFirstKeyFrame, kInLaterKeyFrame };
struct LosingRow {
  Losing loss;
  uint32_t pictures;
  uint32_t leastShown[2];  // H.264, VP8
};
constexpr LosingRow kLosingRows[] = {
    {Losing::kFivePercent, 300, {230, 225}},
    {Losing::kInFirstKeyFrame, 60, {59, 59}},
    {Losing::kInLaterKeyFrame, 60, {59, 58}},
};
constexpr uint32_t kAskedForKeyFrameAt = 20;  // the picture the test asks A for a key frame at

using LosingTestRow = std::tuple<int, LosingRow>;  // codec entry, what is lost

class VideoLossesGivenUp : public VideoLoopbackTest,
                           public ::testing::WithParamInterface<LosingTestRow> {
 protected:
  // The relay's rule for the row; it notes each packet's picture, in order, and what it drops.
  LossRelay::Rule ruleFor(Losing loss, bool h264) {
    return [this, loss, h264, random = LossRelay::dropShare(0.05, 20250301, INT64_MAX)](
               const LossRelay::Packet& packet) {
      std::lock_guard guard(lock_);
      if (!timed_) firstTimestamp_ = packet.rtp.timestamp;
      timed_ = true;
      const int64_t picture =
          static_cast<uint32_t>(packet.rtp.timestamp - firstTimestamp_) / kTicksPerFrame;
      pictures_.push_back(picture);
      if (startsKeyFrame(h264, packet.rtp)) keyStarts_.push_back(packet.index);
      bool drop = false;
      if (loss == Losing::kFivePercent) {
        drop = random(packet) == LossRelay::Verdict::kDrop;
      } else {
        // An H.264 key frame's first slice (behind its parameter sets, which a decoder that
        // knows them can do without); a VP8 key frame's packet after its start, or the start
        // when that is the whole frame.
        const size_t keyFrame = loss == Losing::kInFirstKeyFrame ? 0 : 1;
        if (keyStarts_.size() == keyFrame + 1 && dropped_.empty()) {
          const int64_t start = keyStarts_[keyFrame];
          if (h264)
            drop = packet.index > start && h264PayloadMayStartKeyFrame(packet.rtp.payload.data(),
                                                                       packet.rtp.payload.size());
          else
            drop = packet.index == start + 1 || (packet.index == start && packet.rtp.marker);
        }
      }
      if (drop) dropped_.push_back(packet.index);
      return drop ? LossRelay::Verdict::kDrop : LossRelay::Verdict::kForward;
    };
  }

  std::mutex lock_;  // the relay's thread runs the rule
  bool timed_ = false;
  uint32_t firstTimestamp_ = 0;
  std::vector<int64_t> pictures_;  // by packet index
  std::vector<int64_t> keyStarts_;
  std::vector<int64_t> dropped_;
};

TEST_P(VideoLossesGivenUp, EachLossIsGivenUpByTheNextPictureAndAsMuchIsShownAsBefore) {
  const int codec = std::get<0>(GetParam());
  const LosingRow row = std::get<1>(GetParam());
  const bool h264 = codec == kH264CodecEntry;
  holdTimers();
  cameraByHand();
  sendThroughRelay(ruleFor(row.loss, h264));
  connect(codec, false);
  auto sender = engineA_->channel(channelA_);
  auto receiver = engineB_->channel(channelB_);
  std::vector<int> plisBy;  // key-frame requests B sent by each picture's time
  sendPictures(row.pictures, [&](uint32_t picture) {
    plisBy.push_back(receiver->plisSent());
    if (row.loss == Losing::kInLaterKeyFrame && picture == kAskedForKeyFrameAt) {
      ASSERT_NO_FATAL_FAILURE(askAForKeyFrame());
    }
  });
  // B took in every picture by the time its timers ran last.
  const double end = timerClock_->now();
  ASSERT_TRUE(waitFor([&] { return receiver->timersCheckedAt() >= end; }, kWaitMs));

  std::lock_guard guard(lock_);
  ASSERT_FALSE(dropped_.empty());
  const int spacing = static_cast<int>(VideoChannel::kPliSpacingSeconds * 15);  // whole pictures
  for (const int64_t lost : dropped_) {
    // Its gap shows with the next packet that came.
    int64_t next = lost + 1;
    while (std::count(dropped_.begin(), dropped_.end(), next)) ++next;
    if (next >= static_cast<int64_t>(pictures_.size())) continue;
    const int64_t seen = pictures_[static_cast<size_t>(next)];
    if (seen + 1 >= static_cast<int64_t>(plisBy.size())) continue;
    const int before = plisBy[static_cast<size_t>(std::max<int64_t>(seen - spacing, 0))];
    EXPECT_GT(plisBy[static_cast<size_t>(seen + 1)], before)
        << "packet " << lost << " showed lost by picture " << seen << "'s time, not given up by the next";
  }
  const auto frames = view_->frames();
  int64_t previous = -1;
  for (const auto& frame : frames) {
    EXPECT_GT(frame.number, previous) << "in order, no picture twice";
    EXPECT_GE(frame.psnr, 30.0) << "picture " << frame.number << " damaged";
    previous = frame.number;
  }
  EXPECT_GE(frames.size(), row.leastShown[h264 ? 0 : 1]);
  EXPECT_EQ(sender->retransmitted(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Losses, VideoLossesGivenUp,
    ::testing::Combine(::testing::Values(kH264CodecEntry, kVp8CodecEntry),
                       ::testing::ValuesIn(kLosingRows)),
    [](const auto& info) {
      const int codec = std::get<0>(info.param);
      const Losing loss = std::get<1>(info.param).loss;
      const char* lost = loss == Losing::kFivePercent    ? "FivePercent"
                         : loss == Losing::kInFirstKeyFrame ? "InFirstKeyFrame"
                                                           : "InLaterKeyFrame";
      return std::string(codec == kH264CodecEntry ? "H264_" : "VP8_") + lost;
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
