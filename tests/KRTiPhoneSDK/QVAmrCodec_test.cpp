// Voice clips to WAV and back, on opencore-amrnb.

#include "KRTiPhoneSDK/QVAmrCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/KRTiPhoneSDK/voice_fixture.h"

namespace {

// Writes the value with its high byte first, the order in which the boxes below store their sizes:
// 24 becomes 00 00 00 18.
std::string be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// A clip of `frames` frames of a 440 Hz tone.
std::string toneClip(std::size_t frames) {
  // A frame is 160 samples of two bytes, so 320 bytes of PCM. The result is dereferenced
  // unchecked, so frames must be at least 1: empty PCM yields no clip.
  return *qvamr::encodePcm(voicetest::bytesOf(voicetest::sine(440, 0.5, frames * 160)));
}

TEST(AmrCodec, FrameLengthsFollowTheModesBitRatesAndOtherTypesHaveNone) {
  // Lengths in bytes, with the frame's own header byte counted: mode 0 is 13, one header byte and
  // 12 of speech.
  const std::size_t expected[] = {13, 14, 16, 18, 20, 21, 27, 32};
  // The type sits in bits 3 to 6 of the header byte; the 4 sets the quality bit, which must not
  // change the length.
  for (uint8_t mode = 0; mode < 8; ++mode) EXPECT_EQ(qvamr::frameLength(static_cast<uint8_t>(mode << 3 | 4)), expected[mode]);
  for (uint8_t type = 8; type < 16; ++type) EXPECT_EQ(qvamr::frameLength(static_cast<uint8_t>(type << 3)), 0u);
}

TEST(AmrCodec, FiftyFramesDecodeToSixteenThousandBytesBehindTheHeader) {
  const std::string clip = toneClip(50);
  ASSERT_EQ(clip.size(), 6u + 50 * 13);
  EXPECT_EQ(clip.substr(0, 6), "#!AMR\n");
  const auto wave = qvamr::decodeToWave(clip);
  ASSERT_TRUE(wave);
  ASSERT_EQ(wave->size(), 48u + 16000);
  // Sizes are little-endian: 0x3ea8 is 16040, the whole 16048 bytes less the first 8, and 0x3e80
  // is 16000. The fmt chunk has 20 bytes, four more than plain PCM needs, hence 48 and not 44. The
  // explicit length keeps the embedded zeros.
  const std::string header("RIFF\xa8\x3e\0\0WAVEfmt \x14\0\0\0\1\0\1\0\x40\x1f\0\0\x80\x3e\0\0\2\0\x10\0\0\0\0\0data\x80\x3e\0\0",
                           48);
  EXPECT_EQ(wave->substr(0, 48), header);
  // The tone comes back: 880 sign changes a second, after the decoder's start.
  const auto samples = voicetest::samplesOf(std::string_view(*wave).substr(48 + 3200));
  EXPECT_NEAR(voicetest::zeroCrossingsPerSecond(samples), 880, 40);
}

TEST(AmrCodec, AClipInAnFtypContainerDecodesLikeTheBareClip) {
  const std::string clip = toneClip(10);
  const std::string frames = clip.substr(6);
  // A box's size counts its own 8-byte header: 24 is 4 + 8 + 12, and mdat holds 8 + 130. The
  // frames go in without the "#!AMR\n" line.
  const std::string wrapped = be32(24) + "ftyp3gp4" + std::string(12, '\0') + be32(8 + frames.size()) + "mdat" + frames;
  EXPECT_EQ(qvamr::decodeToWave(wrapped), qvamr::decodeToWave(clip));
}

TEST(AmrCodec, RefusesWhatHasNoWholeFirstFrameAndNeverReadsPastTheEnd) {
  const std::string clip = toneClip(3);
  const std::string frames = clip.substr(6);
  // Each entry breaks one thing. The cut frame has 12 of its 13 bytes; 0x44 carries type 8, which
  // has no length, though plenty of bytes follow it.
  const struct {
    const char* name;
    std::string data;
  } refused[] = {
      {"empty", ""},
      {"header only", "#!AMR\n"},
      {"first frame cut", clip.substr(0, 6 + 12)},
      {"frame type without a length", "#!AMR\n" + std::string(1, '\x44') + std::string(40, '\0')},
      {"no clip", std::string(100, 'x')},
      {"ftyp box past the end", be32(500) + "ftyp" + std::string(60, '\0')},
      {"second box past the end", be32(16) + "ftyp3gp4" + std::string(4, '\0') + be32(400) + "mdat" + frames},
      {"box size below its header", be32(16) + "ftyp3gp4" + std::string(4, '\0') + be32(4) + "mdat" + frames},
  };
  for (const auto& c : refused) EXPECT_FALSE(qvamr::decodeToWave(c.data)) << c.name;

  // A last frame cut short is left out; stray bytes between frames are skipped.
  const auto cut = qvamr::decodeToWave(clip + clip.substr(6, 9));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), 48u + 3 * 320);
  // Offset 19 is the end of the first frame, 6 + 13. The type bits of 0xff give 15, a type without
  // a length.
  const auto stray = qvamr::decodeToWave(clip.substr(0, 19) + "\xff\xff" + clip.substr(19));
  ASSERT_TRUE(stray);
  EXPECT_EQ(stray->size(), 48u + 3 * 320);
}

TEST(AmrCodec, EncodingTakesWholeFramesOnly) {
  EXPECT_FALSE(qvamr::encodePcm(""));
  // One byte short of a frame gives a clip with no frames, while empty input gives no clip at all.
  EXPECT_EQ(qvamr::encodePcm(std::string(319, '\0')), "#!AMR\n");
  const auto clip = qvamr::encodePcm(std::string(3 * 320 + 100, '\0'));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->size(), 6u + 3 * 13);
  EXPECT_EQ(static_cast<uint8_t>((*clip)[6]) & 0x78, 0) << "4.75 kbit/s";
}

}  // namespace
