#include "platform/media/audio_output_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/harness.h"

namespace {

// Half a second of 8 kHz mono whose every sample is `value`.
void fill(media::AudioQueueBuffer& buffer, int16_t value) {
  for (std::size_t i = 0; i + 1 < buffer.audioData.size(); i += 2) std::memcpy(&buffer.audioData[i], &value, 2);
  buffer.audioDataByteSize = static_cast<uint32_t>(buffer.audioData.size());
}

std::vector<int16_t> samplesOf(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

class AudioOutputQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { media::AudioOutputQueue::clearPlayedForTest(); }

  // A queue of two half-second buffers filled with 1 and 2; its handler notes the time and
  // refills each played buffer with the next value until `last`.
  std::shared_ptr<media::AudioOutputQueue> makeQueue(int16_t last) {
    std::shared_ptr<media::AudioOutputQueue> queue;
    EXPECT_EQ(media::AudioOutputQueue::newOutput(
                  media::AudioStreamFormat::pcm16(8000, 1),
                  [this, last](media::AudioOutputQueue& q, media::AudioQueueBuffer& buffer) {
                    returned.push_back(h.now());
                    if (next > last) return;
                    fill(buffer, next++);
                    q.enqueueBuffer(&buffer);
                  },
                  queue),
              media::kAudioQueueOk);
    for (int i = 0; i < 2; ++i) {
      media::AudioQueueBuffer* buffer = nullptr;
      EXPECT_EQ(queue->allocateBuffer(8000, buffer), media::kAudioQueueOk);
      fill(*buffer, next++);
      EXPECT_EQ(queue->enqueueBuffer(buffer), media::kAudioQueueOk);
    }
    return queue;
  }

  testkit::Harness h;
  int16_t next = 1;
  std::vector<double> returned;
};

TEST_F(AudioOutputQueueTest, BuffersPlayInTurnEachForItsDurationAndComeBackToBeRefilled) {
  const auto queue = makeQueue(4);
  const double start = h.now();
  h.advance(1);
  EXPECT_TRUE(returned.empty()) << "nothing plays before the start";
  ASSERT_EQ(queue->start(), media::kAudioQueueOk);
  h.advance(0.49);
  EXPECT_TRUE(returned.empty());
  h.advance(10);
  ASSERT_EQ(returned.size(), 4u);
  EXPECT_DOUBLE_EQ(returned[0] - start, 1.5);
  EXPECT_DOUBLE_EQ(returned[3] - returned[2], 0.5);
  const auto played = media::AudioOutputQueue::playedForTest();
  ASSERT_EQ(played.size(), 1u);
  const auto samples = samplesOf(played[0]);
  ASSERT_EQ(samples.size(), 4u * 4000);
  for (int part = 0; part < 4; ++part) EXPECT_EQ(samples[static_cast<std::size_t>(part) * 4000 + 7], part + 1);
}

TEST_F(AudioOutputQueueTest, APauseHoldsTheSoundAndAStopDropsWhatIsQueued) {
  const auto queue = makeQueue(9);
  queue->start();
  h.advance(0.75);
  ASSERT_EQ(returned.size(), 1u);
  queue->pause();
  h.advance(5);
  EXPECT_EQ(returned.size(), 1u) << "paused";
  queue->start();
  h.advance(0.5);
  EXPECT_EQ(returned.size(), 2u);
  ASSERT_EQ(queue->stop(), media::kAudioQueueOk);
  h.advance(5);
  EXPECT_EQ(returned.size(), 2u);
  EXPECT_FALSE(queue->isRunning());
  EXPECT_EQ(media::AudioOutputQueue::playedForTest()[0].size(), 2u * 8000);
}

TEST_F(AudioOutputQueueTest, TheVolumeScalesWhatPlaysAndBadCallsAreRefused) {
  const auto queue = makeQueue(0);
  EXPECT_EQ(queue->setVolume(1.5f), media::kAudioQueueInvalidParameter);
  EXPECT_EQ(queue->volume(), 1.0f);
  ASSERT_EQ(queue->setVolume(0.5f), media::kAudioQueueOk);
  queue->start();
  h.advance(1);
  const auto samples = samplesOf(media::AudioOutputQueue::playedForTest()[0]);
  ASSERT_EQ(samples.size(), 8000u);
  EXPECT_EQ(samples[0], 1) << "0.5 rounds up";
  EXPECT_EQ(samples[4000], 1);

  media::AudioQueueBuffer* empty = nullptr;
  ASSERT_EQ(queue->allocateBuffer(320, empty), media::kAudioQueueOk);
  EXPECT_EQ(queue->enqueueBuffer(empty), media::kAudioQueueInvalidBuffer) << "nothing to play";
  media::AudioQueueBuffer foreign;
  foreign.audioData.assign(320, 0);
  foreign.audioDataByteSize = 320;
  EXPECT_EQ(queue->enqueueBuffer(&foreign), media::kAudioQueueInvalidBuffer);
  std::shared_ptr<media::AudioOutputQueue> none;
  EXPECT_EQ(media::AudioOutputQueue::newOutput(media::AudioStreamFormat::pcm16(8000, 1), nullptr, none),
            media::kAudioQueueInvalidParameter);
  EXPECT_FALSE(none);
}

}  // namespace
