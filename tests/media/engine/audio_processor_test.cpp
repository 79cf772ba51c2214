/*
 * Feeds generated sound through AudioProcessor at 8 kHz and measures what comes out.
 * processCapture pushes a whole recording through in 10 ms blocks and settledRms measures its
 * tail, so the ratio of two such levels, in decibels, tells how far a setting moved the sound.
 * Each test builds its own processor, because the processing adapts as blocks go by and one test's
 * history would colour the next.
 */
#include "media/engine/audio_processing/audio_processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/audio_device/synthetic_voice.h"

using mediaengine::AudioProcessor;

namespace {

constexpr int kBlock = 80;
constexpr int kFiveSeconds = 5 * 8000;

double decibels(double ratio) { return 20.0 * std::log10(ratio); }

// Runs capture blocks through the processor; answers what came out.
std::vector<int16_t> processCapture(AudioProcessor& processor, std::vector<int16_t> capture) {
  // A remainder shorter than 80 samples would come back unprocessed; the tests pass 40000 or 1600
  // samples, which are 500 and 20 whole blocks.
  for (size_t at = 0; at + kBlock <= capture.size(); at += kBlock)
    processor.processCapture(capture.data() + at, 0);
  return capture;
}

// RMS of the last two seconds: the processing has settled by then.
double settledRms(const std::vector<int16_t>& samples) {
  // The recording must hold at least 16000 samples, or the start pointer would fall before the
  // buffer.
  const int count = 2 * 8000;
  return mediaengine::rmsOf(samples.data() + samples.size() - count, count);
}

}  // namespace

TEST(AudioProcessorTest, VeryHighNoiseSuppressionTakesWhiteNoiseDownFifteenDecibels) {
  AudioProcessor processor;
  ASSERT_EQ(processor.setNs(true, mediaengine::kNsVeryHighSuppression), 0);
  const auto noise = mediaengine::whiteNoise(kFiveSeconds, 1000.0);
  const auto out = processCapture(processor, noise);
  EXPECT_GE(decibels(settledRms(noise) / settledRms(out)), 15.0);
}

TEST(AudioProcessorTest, AdaptiveDigitalGainLiftsQuietVoice) {
  AudioProcessor processor;
  ASSERT_EQ(processor.setAgc(true, mediaengine::kAgcAdaptiveDigital), 0);
  // About -40 dBFS.
  mediaengine::SyntheticVoice voice(800.0);
  const auto quiet = voice.take(kFiveSeconds);
  // Checks the input level first: 20 * log10(327.68 / 32768) is -40, so an RMS from about 207 to
  // 519 passes.
  ASSERT_NEAR(decibels(settledRms(quiet) / 32768.0), -40.0, 4.0);
  const auto out = processCapture(processor, quiet);
  EXPECT_GE(decibels(settledRms(out) / settledRms(quiet)), 5.0);
}

// The device's echo loop: what the loudspeaker plays comes back 40 ms later at -6 dB.
TEST(AudioProcessorTest, MobileEchoControlRemovesTheDevicesEcho) {
  AudioProcessor processor;
  ASSERT_EQ(processor.setEc(true, mediaengine::kEcAecm), 0);
  mediaengine::FileAudioDevice device;
  device.setEcho({40, 0.5});
  device.init();
  mediaengine::SyntheticVoice farEnd;
  std::vector<int16_t> captured, cleaned;
  int16_t block[kBlock];
  for (int at = 0; at < kFiveSeconds; at += kBlock) {
    farEnd.fill(block, kBlock);
    // The far-end block goes to the processor before record overwrites the same buffer with the
    // captured echo; swapped, the canceller would get the echo as its reference.
    processor.processRender(block);
    device.play(block);
    device.record(block);
    captured.insert(captured.end(), block, block + kBlock);
    processor.processCapture(block, 40);
    cleaned.insert(cleaned.end(), block, block + kBlock);
  }
  const double reduction = decibels(settledRms(captured) / settledRms(cleaned));
  EXPECT_GE(reduction, 10.0);
}

TEST(AudioProcessorTest, SwitchedOffLeavesTheSoundAlone) {
  AudioProcessor processor;
  EXPECT_FALSE(processor.anyEnabled());
  const auto voice = mediaengine::SyntheticVoice().take(1600);
  EXPECT_EQ(processCapture(processor, voice), voice);
  ASSERT_EQ(processor.setNs(true, mediaengine::kNsHighSuppression), 0);
  EXPECT_TRUE(processor.anyEnabled());
  ASSERT_EQ(processor.setNs(false, mediaengine::kNsHighSuppression), 0);
  EXPECT_FALSE(processor.anyEnabled());
}
