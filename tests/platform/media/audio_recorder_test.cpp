/*
 * Checks the recorder from a made-up microphone to the finished CAF file, and the CAF parser on
 * headers built by hand. Samples come from a source function installed in the input queue, and the
 * harness moves time on, so the length recorded can be compared with the bytes on disk. The
 * queue's source is static state, so the fixture resets the queue after each recorder test.
 */
#include "platform/media/audio_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/foundation/files.h"
#include "platform/media/caf_file.h"
#include "platform/testing/harness.h"

namespace {

media::RecorderSettings stereo11k() { return {media::caf::kLinearPcm, 11025.0, 2, 0}; }

class AudioRecorderTest : public ::testing::Test {
 protected:
  void TearDown() override { media::AudioInputQueue::resetForTest(); }

  std::string path() const { return foundation::files::documentsDir() + "/take.caf"; }

  testkit::Harness h;
};

TEST_F(AudioRecorderTest, RecordsTheMicrophoneIntoACafFileOfTheSoundCaptured) {
  std::int16_t next = 0;
  media::AudioInputQueue::setSourceForTest([&next](std::int16_t* samples, std::size_t count) {
    // Two seconds are 44100 samples, so the counter passes 32767 and wraps near the end; the
    // samples checked below come long before that.
    for (std::size_t i = 0; i < count; ++i) samples[i] = next++;
  });
  auto recorder = media::AudioRecorder::withURL(path(), stereo11k());
  ASSERT_TRUE(recorder);
  ASSERT_TRUE(recorder->prepareToRecord());
  ASSERT_TRUE(recorder->record());
  EXPECT_TRUE(recorder->isRecording());
  h.advance(2.0);
  EXPECT_NEAR(recorder->currentTime(), 2.0, 0.11);
  recorder->stop();
  EXPECT_FALSE(recorder->isRecording());
  h.advance(1.0);  // nothing is written after the stop

  const std::string bytes = foundation::files::read(path()).value_or("");
  const auto layout = media::caf::parse(bytes, bytes.size());
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->description.sampleRate, 11025.0);
  EXPECT_EQ(layout->description.formatID, media::caf::kLinearPcm);
  EXPECT_EQ(layout->description.channelsPerFrame, 2u);
  EXPECT_EQ(layout->description.bitsPerChannel, 16u);
  EXPECT_EQ(layout->dataOffset + layout->dataBytes, bytes.size());
  // A frame is 4 bytes, two channels of 16 bits, so two seconds are 88200 bytes.
  EXPECT_NEAR(static_cast<double>(layout->dataBytes) / 4 / 11025.0, 2.0, 0.11);
  // The samples are the source's, little-endian, in order.
  const auto sample = [&](std::size_t i) {
    const auto at = layout->dataOffset + 2 * i;
    // The unsigned casts keep a byte of 0x80 or more from spreading its sign over the other: 1000
    // is stored as e8 03 and must read back as 0x03e8.
    return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  EXPECT_EQ(sample(0), 0);
  EXPECT_EQ(sample(1000), 1000);
}

TEST_F(AudioRecorderTest, RefusesAnythingButLinearPcm) {
  auto settings = stereo11k();
  settings.formatID = 0x2e6d7033;  // '.mp3'
  EXPECT_FALSE(media::AudioRecorder::withURL(path(), settings));
  settings = stereo11k();
  settings.channels = 0;
  EXPECT_FALSE(media::AudioRecorder::withURL(path(), settings));
}

TEST_F(AudioRecorderTest, AFileThatCannotBeMadeDoesNotRecord) {
  // The recorder is still made for such a path; the failure shows when recording starts.
  auto recorder = media::AudioRecorder::withURL(path() + "/no/such/dir/take.caf", stereo11k());
  ASSERT_TRUE(recorder);
  EXPECT_FALSE(recorder->record());
  EXPECT_FALSE(recorder->isRecording());
}

TEST(CafFile, ParsesChunksWhereverTheyLieAndRefusesBrokenHeaders) {
  const media::caf::Description desc{8000.0, media::caf::kLinearPcm, media::caf::kLittleEndianFlag, 2, 1, 1, 16};
  // The header is given no data length, so the 100 has to come from the file size passed to the
  // parser.
  std::string file = media::caf::header(desc) + std::string(100, 'x');
  auto layout = media::caf::parse(file, file.size());
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->dataBytes, 100u);

  // A "free" chunk before the data moves the samples, as recordings padded to 4096 bytes have.
  std::string padded = file.substr(0, 8 + 12 + 32);
  padded += std::string("free") + std::string(7, '\0') + '\x14' + std::string(20, '\0');
  padded += file.substr(8 + 12 + 32);
  layout = media::caf::parse(padded, padded.size());
  ASSERT_TRUE(layout);
  // The file header, "desc" and "free" take 8 + 44 + 32 bytes, the data chunk's header 12 and its
  // edit count 4, so the samples start at 100.
  EXPECT_EQ(layout->dataOffset, 8u + 12 + 32 + 12 + 20 + 12 + 4);
  EXPECT_EQ(layout->dataBytes, 100u);

  EXPECT_FALSE(media::caf::parse("RIFF....WAVE", 12));
  EXPECT_FALSE(media::caf::parse(file.substr(0, 30), 30));  // cut inside "desc"
  std::string noDesc = "caff" + std::string("\0\1\0\0", 4) + file.substr(8 + 12 + 32);
  EXPECT_FALSE(media::caf::parse(noDesc, noDesc.size()));
  std::string huge = file;
  // A chunk's big-endian size follows its 4-byte type, so this is the size's top byte.
  huge[8 + 4] = '\x7f';  // "desc" claims more bytes than the file has
  EXPECT_FALSE(media::caf::parse(huge, huge.size()));
}

}  // namespace

namespace {

TEST_F(AudioRecorderTest, ARecordingForADurationEndsThereWhileTheQueueRunsOn) {
  auto recorder = media::AudioRecorder::withURL(path(), stereo11k());
  ASSERT_TRUE(recorder);
  ASSERT_TRUE(recorder->recordForDuration(1.0));
  h.advance(0.5);
  EXPECT_TRUE(recorder->isRecording());
  h.advance(2.0);
  EXPECT_FALSE(recorder->isRecording());
  EXPECT_DOUBLE_EQ(recorder->currentTime(), 1.0);
  recorder->stop();
  const std::string bytes = foundation::files::read(path()).value_or("");
  const auto layout = media::caf::parse(bytes, bytes.size());
  ASSERT_TRUE(layout);
  // The length is exact here, without the tolerance of the first test: 11025 frames of 4 bytes,
  // though time ran on to 2.5 seconds.
  EXPECT_EQ(layout->dataBytes, 11025u * 4);
}

}  // namespace
