#include "KRTiPhoneSDK/AMRPlayer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "KRTiPhoneSDK/QVAmrCodec.h"
#include "platform/foundation/files.h"
#include "platform/testing/harness.h"
#include "tests/KRTiPhoneSDK/voice_fixture.h"

namespace {

constexpr std::size_t kWaveHeaderBytes = 48;

class AMRPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { media::AudioOutputQueue::clearPlayedForTest(); }

  // A clip of `seconds` of a 300 Hz tone in 4.75 kbit/s frames, at a path of the sandbox.
  std::string clipOf(double seconds, const std::string& name = "clip.amr") {
    const auto samples = static_cast<std::size_t>(seconds * 8000);
    const auto clip = qvamr::encodePcm(voicetest::bytesOf(voicetest::sine(300, 0.5, samples)));
    EXPECT_TRUE(clip);
    const std::string path = foundation::files::tmpDir() + "/" + name;
    foundation::files::writeAtomic(path, clip.value_or(""));
    return path;
  }
  static std::string played() {
    const auto all = media::AudioOutputQueue::playedForTest();
    return all.empty() ? std::string() : all.back();
  }

  testkit::Harness h;
};

TEST_F(AMRPlayerTest, PlaysTheWholeClipAsTheMessageManagerDecodesIt) {
  const std::string path = clipOf(1.3);  // 65 frames: refills of 10 and a last one of 5
  AMRPlayer player;
  ASSERT_TRUE(player.startPlay(path));
  ASSERT_TRUE(player.queue());
  EXPECT_EQ(player.queue()->volume(), 1.0f);
  EXPECT_EQ(player.queue()->format().sampleRate, 8000.0);
  EXPECT_EQ(player.queue()->format().formatFlags, 12u);
  h.advance(0.39);
  EXPECT_EQ(played().size(), 3200u) << "one refill of ten frames has played";
  h.advance(2);
  const auto wave = qvamr::decodeToWave(*foundation::files::read(path));
  ASSERT_TRUE(wave);
  EXPECT_EQ(played(), wave->substr(kWaveHeaderBytes));
  EXPECT_EQ(played().size(), 65u * 320);
}

TEST_F(AMRPlayerTest, OnlyClipsOpenAndACutLastFrameEndsTheClip) {
  AMRPlayer player;
  const std::string other = foundation::files::tmpDir() + "/other.amr";
  foundation::files::writeAtomic(other, "#!AMR-WB\n0123456789");
  EXPECT_FALSE(player.initFile(other));
  EXPECT_FALSE(player.startPlay(other));
  EXPECT_FALSE(player.queue());
  EXPECT_FALSE(player.startPlay(foundation::files::tmpDir() + "/missing.amr"));

  const std::string path = clipOf(0.06);  // three 13-byte frames
  auto clip = *foundation::files::read(path);
  foundation::files::writeAtomic(path, clip.substr(0, clip.size() - 4));
  ASSERT_TRUE(player.startPlay(path));
  h.advance(1);
  EXPECT_EQ(played().size(), 2u * 320);
}

TEST_F(AMRPlayerTest, StopEndsAtOnceAndPauseHolds) {
  AMRPlayer player;
  ASSERT_TRUE(player.startPlay(clipOf(2)));
  h.advance(0.25);
  player.PauseQueue();
  h.advance(3);
  EXPECT_EQ(played().size(), 3200u);
  ASSERT_EQ(player.queue()->start(), media::kAudioQueueOk);
  h.advance(0.3);
  EXPECT_EQ(played().size(), 2u * 3200) << "the held buffer plays again, then the next";
  media::AudioOutputQueue::failNextForTest("stop", media::kAudioQueueInvalidParameter);
  ::testing::internal::CaptureStdout();
  player.StopQueue();
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR STOPPING QUEUE!\n");
  EXPECT_TRUE(player.queue()->isRunning());
  player.StopQueue();
  h.advance(3);
  EXPECT_EQ(played().size(), 2u * 3200);
  EXPECT_FALSE(player.queue()->isRunning());
}

// The first queue's buffers go with it: a restart that cannot have its own leaves no queue to
// fill, and a later start neither writes into freed buffers nor plays.
TEST_F(AMRPlayerTest, ARestartWithoutBuffersLeavesNothingToFill) {
  const std::string path = clipOf(1);
  AMRPlayer player;
  ASSERT_TRUE(player.startPlay(path));
  h.advance(0.5);
  media::AudioOutputQueue::failNextForTest("allocate", media::kAudioQueueInvalidParameter);
  EXPECT_FALSE(player.startPlay(path));
  EXPECT_FALSE(player.queue());
  EXPECT_FALSE(player.StartQueue());
  h.advance(2);

  // The player recovers with the next start.
  media::AudioOutputQueue::clearPlayedForTest();
  ASSERT_TRUE(player.startPlay(path));
  h.advance(2);
  EXPECT_EQ(played().size(), 50u * 320);
}

TEST(AMRPlayerFrames, PayloadSizesFollowTheFrameTypeTable) {
  const struct {
    uint8_t header;
    int bytes;
  } cases[] = {{0x04, 12}, {0x0c, 13}, {0x3c, 31}, {0x44, 5}, {0x4c, 0}, {0x7c, 0}, {0xfc, 0}};
  for (const auto& c : cases) EXPECT_EQ(AMRPlayer::payloadBytes(c.header), c.bytes) << int{c.header};
}

}  // namespace
