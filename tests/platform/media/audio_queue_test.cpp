#include "platform/media/audio_queue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/testing/harness.h"

namespace {

media::AudioStreamFormat mono8k() { return media::AudioStreamFormat::pcm16(8000, 1); }

class AudioInputQueueTest : public ::testing::Test {
 protected:
  void TearDown() override { media::AudioInputQueue::resetForTest(); }

  // A queue with three half-second buffers whose handler records the first sample and size of
  // every buffer and enqueues it again.
  std::shared_ptr<media::AudioInputQueue> makeQueue() {
    std::shared_ptr<media::AudioInputQueue> queue;
    EXPECT_EQ(media::AudioInputQueue::newInput(
                  mono8k(),
                  [this](media::AudioInputQueue& q, media::AudioQueueBuffer& buffer) {
                    filled.push_back({h.now(), buffer.audioDataByteSize, buffer.audioData[2] | (buffer.audioData[3] << 8)});
                    q.enqueueBuffer(&buffer);
                  },
                  queue),
              media::kAudioQueueOk);
    for (int i = 0; i < 3; ++i) {
      media::AudioQueueBuffer* buffer = nullptr;
      EXPECT_EQ(queue->allocateBuffer(8000, buffer), media::kAudioQueueOk);
      EXPECT_EQ(queue->enqueueBuffer(buffer), media::kAudioQueueOk);
    }
    return queue;
  }

  struct Filled {
    double at;
    uint32_t bytes;
    int secondSample;
  };
  testkit::Harness h;
  std::vector<Filled> filled;
};

TEST_F(AudioInputQueueTest, BuffersFillFromTheSourceEachOnItsOwnDurationUntilStopped) {
  int next = 0;
  media::AudioInputQueue::setSourceForTest([&next](int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(next++ % 1000);
  });
  const auto queue = makeQueue();
  EXPECT_EQ(queue->start(), media::kAudioQueueOk);
  h.advance(0.49);
  EXPECT_TRUE(filled.empty());
  h.advance(1.01);
  ASSERT_EQ(filled.size(), 3u);
  EXPECT_DOUBLE_EQ(filled[2].at - filled[1].at, 0.5);
  EXPECT_EQ(filled[0].bytes, 8000u);
  EXPECT_EQ(filled[1].secondSample, 4001 % 1000) << "the sound goes on from one buffer to the next";

  h.advance(0.3);
  EXPECT_EQ(queue->stop(), media::kAudioQueueOk);
  h.advance(5);
  EXPECT_EQ(filled.size(), 3u) << "the buffer being filled at the stop is dropped";
}

TEST_F(AudioInputQueueTest, MetersThePeakAndAverageOfTheLastBuffer) {
  media::AudioInputQueue::setSourceForTest([](int16_t* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) samples[i] = i % 2 ? 16384 : -16384;
  });
  const auto queue = makeQueue();
  std::vector<media::AudioLevel> levels;
  EXPECT_EQ(queue->currentLevelMeterDB(levels), media::kAudioQueueMeteringOff);
  queue->enableLevelMetering(true);
  queue->start();
  ASSERT_EQ(queue->currentLevelMeterDB(levels), media::kAudioQueueOk);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].peakPower, -160) << "silence before the first buffer";
  h.advance(0.5);
  ASSERT_EQ(queue->currentLevelMeterDB(levels), media::kAudioQueueOk);
  EXPECT_NEAR(levels[0].peakPower, 20 * std::log10(0.5), 1e-3);
  EXPECT_NEAR(levels[0].averagePower, 20 * std::log10(0.5), 1e-3);
}

TEST_F(AudioInputQueueTest, RefusesWhatIsNotSixteenBitPcmAndFailsOnRequest) {
  std::shared_ptr<media::AudioInputQueue> queue;
  auto format = mono8k();
  format.bitsPerChannel = 8;
  EXPECT_EQ(media::AudioInputQueue::newInput(format, [](auto&, auto&) {}, queue), media::kAudioQueueInvalidParameter);
  EXPECT_FALSE(queue);
  media::AudioInputQueue::failNextForTest("new", 0x666d743f);
  EXPECT_EQ(media::AudioInputQueue::newInput(mono8k(), [](auto&, auto&) {}, queue), 0x666d743f);
  EXPECT_EQ(media::AudioInputQueue::newInput(mono8k(), [](auto&, auto&) {}, queue), media::kAudioQueueOk)
      << "only the next call fails";
  media::AudioQueueBuffer other;
  EXPECT_EQ(queue->enqueueBuffer(&other), media::kAudioQueueInvalidBuffer);
}

}  // namespace
