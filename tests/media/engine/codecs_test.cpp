/*
 * Runs synthetic voice and hand-built packets through the G.729, AMR, SILK and G.711 interfaces.
 * The lossy speech codecs are judged by correlation with the source, since their output is not
 * bit-exact, while packet parsing and rate limits are checked against exact tables. G.729 and AMR
 * instances are created, initialised where the interface has a call for it, used for successive
 * frames and then freed, so state carries over from one frame to the next within a test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/engine/audio_device/synthetic_voice.h"
#include "media/engine/codecs/amr_interface.h"
#include "media/engine/codecs/g711.h"
#include "media/engine/codecs/g729_interface.h"
#include "media/engine/codecs/silk_interface.h"

using mediaengine::bestCorrelation;
using mediaengine::SyntheticVoice;

namespace {

// One second of voice through a codec, frame by frame; returns the decoded signal.
template <typename Step>
std::vector<int16_t> roundTrip(const std::vector<int16_t>& source, int frame, Step step) {
  // The output starts as zeros. A failed ASSERT inside step leaves just that call, so the loop
  // goes on and the frame stays silent, which also pulls the correlation down. A remainder shorter
  // than a frame is not passed to step.
  std::vector<int16_t> decoded(source.size());
  for (size_t at = 0; at + frame <= source.size(); at += frame)
    step(source.data() + at, decoded.data() + at);
  return decoded;
}

}  // namespace

TEST(G729InterfaceTest, EightySamplesBecomeTenBytesAndBack) {
  G729EncInst* encoder = nullptr;
  G729DecInst* decoder = nullptr;
  ASSERT_EQ(G729Interface_CreateEncoder(&encoder), 0);
  ASSERT_EQ(G729Interface_CreateDecoder(&decoder), 0);
  ASSERT_EQ(G729Interface_InitEncoder(encoder, 1), 0);
  ASSERT_EQ(G729Interface_InitDecoder(decoder), 0);

  const auto source = SyntheticVoice().take(8000);
  const auto decoded = roundTrip(source, 80, [&](const int16_t* in, int16_t* out) {
    // G.729 at 8 kbit/s spends 80 bits on 10 ms, hence 10 bytes for 80 samples.
    uint8_t bytes[kG729FrameBytes + 6] = {};
    ASSERT_EQ(G729Interface_Encode(encoder, in, 80, bytes), 10);
    int16_t speechType = 0;
    ASSERT_EQ(G729Interface_Decode(decoder, bytes, 10, out, &speechType), 80);
    EXPECT_EQ(speechType, 1);
  });
  // The codec delays the voice, so the two signals are compared at the best lag within the search
  // limit of 400 samples; at lag zero a good decode could score badly.
  const auto best = bestCorrelation(source, decoded, 400);
  EXPECT_GE(best.value, 0.85) << "lag " << best.lag;

  // A lost frame is concealed and still counts 80 samples of speech.
  int16_t concealed[80];
  int16_t speechType = 0;
  // A null payload of length 0 is how the caller reports the loss. The decoder has just run
  // through a second of voice, so it has a past to conceal from.
  EXPECT_EQ(G729Interface_Decode(decoder, nullptr, 0, concealed, &speechType), 80);
  EXPECT_EQ(speechType, 1);
  EXPECT_EQ(G729Interface_DecodePlc(decoder, concealed, 1), 0);

  EXPECT_EQ(G729Interface_FreeEncoder(encoder), 0);
  EXPECT_EQ(G729Interface_FreeDecoder(decoder), 0);
}

TEST(AmrInterfaceTest, EncodesStorageFramesWithTheQualityBit) {
  AmrEncInst* encoder = nullptr;
  ASSERT_EQ(AmrInterface_CreateEncoder(&encoder), 0);
  ASSERT_EQ(AmrInterface_InitEncoder(encoder, 0), 0);
  const auto voice = SyntheticVoice().take(160);
  struct Case {
    int16_t mode;
    int bytes;
  };
  // A storage frame is one header byte plus the speech bits rounded up to bytes: mode 7 has 244
  // bits, so 31 + 1 = 32; mode 0 has 95, so 12 + 1 = 13; mode 4 has 148, so 19 + 1 = 20. One
  // encoder serves the three modes without being initialised again.
  for (const Case c : {Case{7, 32}, Case{0, 13}, Case{4, 20}}) {
    uint8_t out[kAmrMaxStorageFrameBytes + 8] = {};
    ASSERT_EQ(AmrInterface_Encode(encoder, voice.data(), 160, out, c.mode), c.bytes) << c.mode;
    // The mode sits in bits 3 to 6 and the quality flag in bit 2, so mode 7 gives 0x38 | 0x04 =
    // 0x3C.
    EXPECT_EQ(out[0], (c.mode << 3) | 0x04) << c.mode;
  }
  uint8_t out[64] = {};
  EXPECT_EQ(AmrInterface_Encode(encoder, voice.data(), 160, out, 8), 0) << "mode outside 0-7";
  EXPECT_EQ(AmrInterface_Encode(encoder, voice.data(), 160, out, -1), 0);
  EXPECT_EQ(AmrInterface_FreeEncoder(encoder), 0);
}

TEST(AmrInterfaceTest, EncodeLeavesTheCallersSamplesAlone) {
  AmrEncInst* encoder = nullptr;
  ASSERT_EQ(AmrInterface_CreateEncoder(&encoder), 0);
  ASSERT_EQ(AmrInterface_InitEncoder(encoder, 0), 0);
  const auto voice = SyntheticVoice().take(160);
  auto copy = voice;
  uint8_t out[64] = {};
  AmrInterface_Encode(encoder, copy.data(), 160, out, 7);
  EXPECT_EQ(copy, voice);
  AmrInterface_FreeEncoder(encoder);
}

TEST(AmrInterfaceTest, DecodeTable) {
  AmrDecInst* decoder = nullptr;
  ASSERT_EQ(AmrInterface_CreateDecoder(&decoder), 0);
  // Lays out an octet-aligned payload: the mode request byte, the table of contents, then
  // frameBytes of filler speech data. The filler size is given separately from the entries so that
  // a case can make the two disagree.
  auto payload = [](std::vector<uint8_t> head, int frameBytes) {
    head.insert(head.begin(), 0xF0);  // no mode requested
    head.insert(head.end(), static_cast<size_t>(frameBytes), 0x55);
    return head;
  };
  // Comfort-noise frames (five bytes each): a datagram holds over 204 of them.
  auto manySid = [&](int frames) {
    // 0xC4 is the follow-on bit 0x80, type 8 and the quality bit; the last entry clears the
    // follow-on bit to end the table.
    std::vector<uint8_t> entries(static_cast<size_t>(frames), 0xC4);
    entries.back() = 0x44;
    return payload(entries, frames * 5);
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int samples;
  };
  // Sizes are per entry: 0x3C needs 31 bytes, 0x04 needs 12 and 0x44 needs 5. In manySid(205) the
  // data is complete, but 205 * 160 = 32800 samples exceeds the int16_t maximum of 32767, while
  // 204 frames would give 32640.
  const Case cases[] = {
      {"one 12.2 frame", payload({0x3C}, 31), 160},
      {"two frames", payload({0xBC, 0x3C}, 62), 320},
      {"4.75 then comfort noise", payload({0x84, 0x44}, 12 + 5), 320},
      {"no-data entry", payload({0x7C}, 0), -1},
      {"type 9", payload({0x4C}, 31), -1},
      {"frame cut short", payload({0x3C}, 30), -1},
      {"second frame cut short", payload({0xBC, 0x3C}, 61), -1},
      {"entries run past the end", payload({0xBC, 0xBC}, 0), -1},
      {"more frames than the count can name", manySid(205), -1},
      {"mode request only", {0xF0}, -1},
      {"empty", {}, -1},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> samples(2 * 160 + 16);
    EXPECT_EQ(AmrInterface_Decode(decoder, c.bytes.data(), static_cast<int16_t>(c.bytes.size()),
                                  samples.data(), nullptr),
              c.samples)
        << c.name;
  }
  int16_t none[160];
  EXPECT_EQ(AmrInterface_DecodePlc(decoder, none, 1), 0);
  EXPECT_EQ(AmrInterface_FreeDecoder(decoder), 0);
}

TEST(AmrInterfaceTest, CountsTocEntries) {
  // The top bit says that another entry follows. It is set in the first two bytes and clear in
  // 0x3C, so a length of 2 ends before the table does and gives -1.
  const uint8_t three[] = {0xBC, 0x84, 0x3C};
  EXPECT_EQ(AmrInterface_CountTocEntries(three, 3), 3);
  EXPECT_EQ(AmrInterface_CountTocEntries(three + 2, 1), 1);
  EXPECT_EQ(AmrInterface_CountTocEntries(three, 2), -1);
}

TEST(AmrInterfaceTest, RoundTripKeepsTheVoice) {
  for (const int16_t mode : {7, 0}) {
    AmrEncInst* encoder = nullptr;
    AmrDecInst* decoder = nullptr;
    ASSERT_EQ(AmrInterface_CreateEncoder(&encoder), 0);
    ASSERT_EQ(AmrInterface_InitEncoder(encoder, 0), 0);
    ASSERT_EQ(AmrInterface_CreateDecoder(&decoder), 0);
    const auto source = SyntheticVoice().take(8000);
    const auto decoded = roundTrip(source, 160, [&](const int16_t* in, int16_t* out) {
      // The encoder writes its storage frame behind the mode request byte. The frame's header has
      // a clear top bit, so it also serves as a table of contents with one entry, and the packet
      // is bytes + 1 long.
      uint8_t packet[1 + kAmrMaxStorageFrameBytes] = {0xF0};
      const int16_t bytes = AmrInterface_Encode(encoder, in, 160, packet + 1, mode);
      ASSERT_GT(bytes, 0);
      ASSERT_EQ(AmrInterface_Decode(decoder, packet, static_cast<int16_t>(bytes + 1), out, nullptr),
                160);
    });
    EXPECT_GE(bestCorrelation(source, decoded, 400).value, 0.85) << "mode " << mode;
    AmrInterface_FreeEncoder(encoder);
    AmrInterface_FreeDecoder(decoder);
  }
}

TEST(SilkInterfaceTest, IsAbsentAndRefuses) {
  // The pointers start out non-null so that the null checks below prove the failed create calls
  // wrote to them.
  SilkEncInst* encoder = reinterpret_cast<SilkEncInst*>(0x1);
  SilkDecInst* decoder = reinterpret_cast<SilkDecInst*>(0x1);
  EXPECT_EQ(SilkInterface_CreateEncoder(&encoder), -1);
  EXPECT_EQ(encoder, nullptr);
  EXPECT_EQ(SilkInterface_CreateDecoder(&decoder), -1);
  EXPECT_EQ(decoder, nullptr);
  EXPECT_EQ(SilkInterface_InitEncoder(nullptr, 8000, 480, 15000, 0), -1);
  EXPECT_EQ(SilkInterface_Decode(nullptr, nullptr, 0, nullptr, nullptr), -1);
}

TEST(SilkInterfaceTest, ClampsTheBitRateByInternalRate) {
  struct Case {
    int32_t sampleRate, requested, clamped;
  };
  // The rows show 5000 to 20000 at 8 kHz, 7000 to 25000 at 12 kHz, a ceiling of 32000 at 16 kHz
  // and a floor of 20000 at 24 kHz. At 44100 the request passes through unchanged.
  const Case cases[] = {{8000, 30000, 20000}, {8000, 4000, 5000},   {8000, 15000, 15000},
                        {12000, 6000, 7000},  {12000, 26000, 25000}, {16000, 32000, 32000},
                        {16000, 33000, 32000}, {24000, 10000, 20000}, {44100, 123456, 123456}};
  for (const Case& c : cases) {
    SilkEncInst bare;
    bare.control.maxInternalSampleRate = c.sampleRate;
    EXPECT_EQ(SilkInterface_SetBitRate(&bare, c.requested), c.clamped) << c.sampleRate;
    EXPECT_EQ(bare.control.bitRate, c.clamped);
  }
}

TEST(G711Test, KnownCodesAndRoundTrip) {
  using namespace mediaengine::g711;
  EXPECT_EQ(linearToUlaw(0), 0xFF);
  EXPECT_EQ(linearToAlaw(0), 0xD5);
  EXPECT_EQ(ulawToLinear(0xFF), 0);
  EXPECT_EQ(linearToUlaw(32767), 0x80);
  EXPECT_EQ(linearToUlaw(-32768), 0x00);
  // The loop variable is an int because stepping past 32767 would not fit int16_t. The tolerance
  // grows with the level, as the companding steps do: 16 near silence, 2048 at -32768.
  for (int value = -32768; value <= 32767; value += 7) {
    const auto sample = static_cast<int16_t>(value);
    const int tolerance = std::max(16, std::abs(value) / 16);
    EXPECT_NEAR(ulawToLinear(linearToUlaw(sample)), value, tolerance) << value;
    EXPECT_NEAR(alawToLinear(linearToAlaw(sample)), value, tolerance) << value;
  }
  const auto source = SyntheticVoice().take(1600);
  std::vector<uint8_t> bytes(source.size());
  std::vector<int16_t> back(source.size());
  encodeAlaw(source.data(), source.size(), bytes.data());
  decodeAlaw(bytes.data(), bytes.size(), back.data());
  // G.711 codes each sample by itself and adds no delay, so lag 0 is the right place to compare.
  EXPECT_GE(mediaengine::correlationAt(source.data(), back.data(), 1600, 0), 0.99);
}
