/*
 * Tests the AMR clip encoder, whose functions share one encoder behind the API instead of taking a
 * handle. The order is create, init, encode in blocks of 160 samples, then free; encoding without
 * an encoder answers -1. For sound quality, clips are encoded, decoded again and compared by level
 * or correlation, with and without the noise suppressor.
 */
#include "media/amrvoice_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/engine/audio_device/synthetic_voice.h"
#include "media/engine/codecs/amr_interface.h"

class AmrVoiceEncoderTest : public ::testing::Test {
 protected:
  // Encoder and suppressor switch outlive a test, so both are put back here, or the next test
  // would start with what this one left.
  void TearDown() override {
    amrvoice_encoder_free();
    amrvoice_set_suppressor_unavailable_for_testing(false);
  }

  // Encodes the samples block by block and decodes the clip back as a receiver would.
  static std::vector<int16_t> clipRoundTrip(const std::vector<int16_t>& samples, int16_t mode) {
    AmrDecInst* decoder = nullptr;
    EXPECT_EQ(AmrInterface_CreateDecoder(&decoder), 0);
    std::vector<int16_t> decoded(samples.size());
    for (size_t at = 0; at + 160 <= samples.size(); at += 160) {
      // The decoder expects one byte ahead of the storage frame. The encoder therefore writes from
      // packet + 1 and the decoder gets bytes + 1: a mode 7 frame of 32 bytes is decoded as 33.
      uint8_t packet[1 + kAmrMaxStorageFrameBytes] = {0xF0};
      const int16_t bytes = amrvoice_encode_frame(samples.data() + at, 160, packet + 1, mode);
      EXPECT_GT(bytes, 0);
      EXPECT_EQ(AmrInterface_Decode(decoder, packet, static_cast<int16_t>(bytes + 1),
                                    decoded.data() + at, nullptr),
                160);
    }
    AmrInterface_FreeDecoder(decoder);
    return decoded;
  }
};

TEST_F(AmrVoiceEncoderTest, AnswersMinusOneWithoutEncoder) {
  int16_t samples[160] = {};
  uint8_t bytes[32] = {};
  EXPECT_EQ(amrvoice_encode_frame(samples, 160, bytes, 7), -1);
  EXPECT_EQ(amrvoice_encoder_init(0), -1);
  EXPECT_EQ(amrvoice_encoder_free(), 0);
}

TEST_F(AmrVoiceEncoderTest, SilenceInModeZeroIsOneStorageFrame) {
  ASSERT_EQ(amrvoice_encoder_create(), 0);
  ASSERT_EQ(amrvoice_encoder_init(0), 0);
  int16_t silence[160] = {};
  uint8_t bytes[32] = {};
  // The mode of the encode call decides the frame size, 13 bytes for mode 0 and 32 for mode 7. The
  // first byte carries the mode shifted left by 3 plus 4: 0 gives 0x04, and 7 gives 56 + 4 = 0x3C.
  ASSERT_EQ(amrvoice_encode_frame(silence, 160, bytes, 0), 13);
  EXPECT_EQ(bytes[0], 0x04);
  EXPECT_EQ(amrvoice_encode_frame(silence, 160, bytes, 7), 32);
  EXPECT_EQ(bytes[0], 0x3C);
}

TEST_F(AmrVoiceEncoderTest, CreateFreeCreateGivesAWorkingEncoderAgain) {
  ASSERT_EQ(amrvoice_encoder_create(), 0);
  EXPECT_EQ(amrvoice_encoder_create(), 0) << "a second create changes nothing";
  EXPECT_EQ(amrvoice_encoder_free(), 0);
  uint8_t bytes[32] = {};
  int16_t silence[160] = {};
  EXPECT_EQ(amrvoice_encode_frame(silence, 160, bytes, 7), -1);
  ASSERT_EQ(amrvoice_encoder_create(), 0);
  ASSERT_EQ(amrvoice_encoder_init(0), 0);
  EXPECT_EQ(amrvoice_encode_frame(silence, 160, bytes, 7), 32);
}

// The suppressor takes steady noise down and keeps the voice.
TEST_F(AmrVoiceEncoderTest, SuppressesSteadyNoiseAndKeepsVoice) {
  const auto noise = mediaengine::whiteNoise(16000 * 2, 600.0);
  ASSERT_EQ(amrvoice_encoder_create(), 0);
  ASSERT_EQ(amrvoice_encoder_init(0), 0);
  const auto cleaned = clipRoundTrip(noise, 7);
  amrvoice_encoder_free();

  // The same noise now goes through a newly created encoder without suppressor, which gives the
  // level to compare with.
  amrvoice_set_suppressor_unavailable_for_testing(true);
  ASSERT_EQ(amrvoice_encoder_create(), 0);
  ASSERT_EQ(amrvoice_encoder_init(0), 0);
  const auto plain = clipRoundTrip(noise, 7);
  amrvoice_encoder_free();

  // Settled part only: the suppressor learns the noise during the first half second.
  const int from = 8000, count = static_cast<int>(noise.size()) - from;
  const double cleanedRms = mediaengine::rmsOf(cleaned.data() + from, count);
  const double plainRms = mediaengine::rmsOf(plain.data() + from, count);
  EXPECT_GT(plainRms, 100.0) << "without suppressor the noise is encoded as it is";
  // Half the RMS value is 20 * log10(2), or about 6 dB.
  EXPECT_LT(cleanedRms * 2.0, plainRms) << "at least 6 dB less noise";

  amrvoice_set_suppressor_unavailable_for_testing(false);
  ASSERT_EQ(amrvoice_encoder_create(), 0);
  ASSERT_EQ(amrvoice_encoder_init(0), 0);
  const auto voice = mediaengine::SyntheticVoice().take(16000);
  const auto decoded = clipRoundTrip(voice, 7);
  EXPECT_GE(mediaengine::bestCorrelation(voice, decoded, 400).value, 0.8);
}
