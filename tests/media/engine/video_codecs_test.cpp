/*
 * Runs the H.264 and VP8 encoders and decoders directly, without a network, and checks that drawn
 * test pictures come back with a readable number and a luma PSNR of at least 30 dB. The encoder
 * hands its payloads to CollectEncoded, the test passes their bytes on to the decoder, and the
 * decoder hands pictures to CollectDecoded. The tests read both collectors straight after Encode
 * or Decode returns, so they rely on the callbacks having run by then. Other tests cover refused
 * settings, parameter sets without a picture and reading a size out of an SPS.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/video_capture/test_frames.h"
#include "media/engine/video_coding/h264_decoder.h"
#include "media/engine/video_coding/h264_encoder.h"
#include "media/engine/video_coding/h264_sps.h"
#include "media/engine/video_coding/vp8_codec.h"
#include "video_codec_fixture.h"

namespace mediaengine {
namespace {

// Owns a copy of the bytes, so it can be read after the encoder's callback has returned.
// CollectEncoded fills it by position: the order of the fields matters.
struct EncodedPayload {
  std::vector<uint8_t> bytes;
  bool marker = false;
  uint16_t pictureId = 0;
  VideoFrameType frameType = kDeltaFrame;
};

class CollectEncoded final : public EncodedImageCallback {
 public:
  int Encoded(const EncodedImage& image, const CodecSpecificInfo* info,
              const RTPFragmentationHeader*) override {
    // The VP8 branch reports marker as true because there one callback carries the whole picture,
    // which the VP8 test checks by counting payloads.
    EncodedPayload payload{std::vector<uint8_t>(image.buffer, image.buffer + image.length),
                           info->codecType == kVideoCodecH264 ? info->H264.marker : true,
                           info->codecType == kVideoCodecH264 ? info->H264.pictureId
                                                              : info->VP8.pictureId,
                           image.frameType};
    payloads.push_back(std::move(payload));
    return 0;
  }
  std::vector<EncodedPayload> payloads;
};

class CollectDecoded final : public DecodedImageCallback {
 public:
  int Decoded(I420Frame& picture) override {
    pictures.push_back(picture);
    // Makes the buffer exactly one I420 picture long: a full luma plane and two chroma planes of a
    // quarter each, so 352 x 288 gives 152064 bytes. The cast comes first so that the product is
    // computed in size_t.
    pictures.back().buffer.resize(static_cast<size_t>(picture.width) * picture.height * 3 / 2);
    return 0;
  }
  std::vector<I420Frame> pictures;
};

// Encodes frames with the H.264 encoder, parses its payloads as a receiver would and decodes
// each picture.
class H264CodecPair : public ::testing::Test {
 protected:
  void SetUp() override {
    const VideoCodec codec = cifTestCodec(kVideoCodecH264);
    // A failed ASSERT in SetUp keeps the test body from running. The 1400 is the payload limit the
    // first test checks against.
    ASSERT_EQ(encoder_.InitEncode(&codec, 1, 1400), 0);
    encoder_.RegisterEncodeCompleteCallback(&encoded_);
    ASSERT_EQ(decoder_.InitDecode(&codec, 1), 0);
    decoder_.RegisterDecodeCompleteCallback(&decoded_);
  }
  // Sends one picture through; the payloads it made.
  std::vector<EncodedPayload> roundTrip(uint32_t number, int width = 352, int height = 288,
                                        VideoFrameType type = kDeltaFrame) {
    I420Frame frame;
    drawTestFrame(number, width, height, frame);
    // 6000 ticks are one picture interval at 15 a second on the 90 kHz video clock.
    frame.timestamp = number * 6000;
    // Cleared so that the result holds this picture's payloads alone; decoded_ keeps growing, so
    // tests can index it by picture.
    encoded_.payloads.clear();
    EXPECT_EQ(encoder_.Encode(frame, nullptr, &type), 0);
    std::vector<uint8_t> stream;
    // A new parser for each picture: no unit may begin in one picture's payloads and end in the
    // next one's.
    H264RtpParser parser;
    for (const auto& payload : encoded_.payloads) {
      H264Unit unit;
      if (parser.parse(payload.bytes.data(), payload.bytes.size(), unit))
        stream.insert(stream.end(), unit.bytes.begin(), unit.bytes.end());
    }
    EncodedImage image;
    image.buffer = stream.data();
    image.length = stream.size();
    image.timeStamp = frame.timestamp;
    // Decode's result is not checked here; a refused picture shows up as a missing entry in
    // decoded_.pictures.
    if (!stream.empty()) decoder_.Decode(image, false, nullptr, nullptr, 0);
    return encoded_.payloads;
  }

  tolvanewebrtc::H264Encoder encoder_;
  tolvanewebrtc::H264Decoder decoder_;
  CollectEncoded encoded_;
  CollectDecoded decoded_;
};

TEST_F(H264CodecPair, PicturesSurviveWithSmallPayloadsAndOneMarker) {
  for (uint32_t n = 0; n < 30; ++n) {
    const auto payloads = roundTrip(n);
    ASSERT_FALSE(payloads.empty());
    int markers = 0;
    for (const auto& p : payloads) {
      EXPECT_LE(p.bytes.size(), 1400u);
      // The first picture carries id 1, not 0. Ids are 15 bits wide and wrap at 32768.
      EXPECT_EQ(p.pictureId, (n + 1) % 32768);
      markers += p.marker;
    }
    EXPECT_EQ(markers, 1);
    // Together with the count of one, this puts the marker on the last payload and on no other.
    EXPECT_TRUE(payloads.back().marker);
  }
  ASSERT_EQ(decoded_.pictures.size(), 30u);
  for (uint32_t n = 0; n < 30; ++n) {
    I420Frame source;
    drawTestFrame(n, 352, 288, source);
    EXPECT_EQ(readTestFrameNumber(decoded_.pictures[n]), n);
    EXPECT_GE(yPsnr(source, decoded_.pictures[n]), 30.0);
  }
}

TEST_F(H264CodecPair, KeyFrameRequestGivesAnIdrPicture) {
  roundTrip(0);
  roundTrip(1);
  const auto delta = roundTrip(2);
  // The low five bits of the first byte are the H.264 unit type: 7 is an SPS, 5 a slice of an IDR
  // picture.
  EXPECT_NE(delta.front().bytes[0] & 0x1F, 7);
  const auto key = roundTrip(3, 352, 288, kKeyFrame);
  EXPECT_EQ(key.front().bytes[0] & 0x1F, 7) << "SPS first";
  bool idr = false;
  // A fragmented slice has the fragment type in these bits, so this finds an IDR slice that was
  // sent whole.
  for (const auto& p : key) idr = idr || (p.bytes[0] & 0x1F) == 5;
  EXPECT_TRUE(idr);
}

TEST_F(H264CodecPair, SizeChangeReopensWithAnIdrAndTheDecoderFollows) {
  roundTrip(0);
  roundTrip(1);
  // The picture is requested as a delta frame, so the SPS at its front comes from the size change.
  // The two opens are SetUp's and this one.
  const auto resized = roundTrip(2, 640, 480);
  EXPECT_EQ(encoder_.opens(), 2);
  EXPECT_EQ(resized.front().bytes[0] & 0x1F, 7);
  roundTrip(3, 640, 480);
  ASSERT_EQ(decoded_.pictures.size(), 4u);
  EXPECT_EQ(decoded_.pictures[2].width, 640);
  EXPECT_EQ(decoded_.pictures[3].height, 480);
  EXPECT_EQ(readTestFrameNumber(decoded_.pictures[3]), 3);
}

TEST_F(H264CodecPair, FrameCounterGoesOnAcrossReinitialisation) {
  roundTrip(0);
  roundTrip(1);
  const VideoCodec codec = cifTestCodec(kVideoCodecH264);
  // The callback is not registered again, so roundTrip also relies on the registration outlasting
  // Release and InitEncode. A counter that started over would give the third picture id 1 instead
  // of 3.
  ASSERT_EQ(encoder_.Release(), 0);
  ASSERT_EQ(encoder_.InitEncode(&codec, 1, 1400), 0);
  const auto payloads = roundTrip(2);
  EXPECT_EQ(encoder_.frameCounter(), 3u);
  EXPECT_EQ(payloads.front().pictureId, 3);
}

TEST(H264Encoder, RefusesBadSettingsAndRates) {
  tolvanewebrtc::H264Encoder encoder;
  VideoCodec codec = cifTestCodec(kVideoCodecH264);
  EXPECT_EQ(encoder.SetRates(300, 15), kVideoCodecUninitialized);
  // Each bad codec is a valid one with a single field spoilt, so a refusal can be pinned on that
  // field. Here the maximum of 100 lies below the start bitrate of 300.
  VideoCodec noRate = codec;
  noRate.maxFramerate = 0;
  VideoCodec maxBelowStart = codec;
  maxBelowStart.maxBitrate = 100;
  VideoCodec noWidth = codec;
  noWidth.width = 0;
  for (const VideoCodec* bad : {&noRate, &maxBelowStart, &noWidth})
    EXPECT_EQ(encoder.InitEncode(bad, 1, 1400), kVideoCodecErrParameter);
  EXPECT_EQ(encoder.InitEncode(nullptr, 1, 1400), kVideoCodecErrParameter);
  EXPECT_EQ(encoder.InitEncode(&codec, 0, 1400), kVideoCodecErrParameter);
  ASSERT_EQ(encoder.InitEncode(&codec, 1, 1400), 0);
  EXPECT_EQ(encoder.SetRates(2000, 0), kVideoCodecErrParameter);
  // 2000 is above the codec's maxBitrate of 1000 and is still accepted, so the refusal before it
  // was for the frame rate of 0.
  EXPECT_EQ(encoder.SetRates(2000, 15), 0);
  I420Frame frame;
  drawTestFrame(0, 352, 288, frame);
  EXPECT_EQ(encoder.Encode(frame, nullptr, nullptr), kVideoCodecUninitialized) << "no callback";
}

TEST(H264Decoder, ParameterSetsAloneGiveNoPictureButTheLargerSize) {
  tolvanewebrtc::H264Decoder decoder;
  CollectDecoded decoded;
  const VideoCodec codec = cifTestCodec(kVideoCodecH264);
  ASSERT_EQ(decoder.InitDecode(&codec, 1), 0);
  // The parameter sets of a 640×480 stream alone: no picture yet, but a larger size.
  tolvanewebrtc::H264Encoder encoder;
  CollectEncoded encoded;
  VideoCodec vga = codec;
  vga.width = 640;
  vga.height = 480;
  ASSERT_EQ(encoder.InitEncode(&vga, 1, 1400), 0);
  encoder.RegisterEncodeCompleteCallback(&encoded);
  I420Frame frame;
  drawTestFrame(0, 640, 480, frame);
  ASSERT_EQ(encoder.Encode(frame, nullptr, nullptr), 0);
  ASSERT_EQ(encoded.payloads.front().bytes[0], 0x67);
  std::vector<uint8_t> sps;
  // RTP payloads carry no start codes, so one is put before each of the first two units to make a
  // byte stream the decoder can split.
  for (int unit = 0; unit < 2; ++unit) {
    sps.insert(sps.end(), {0, 0, 0, 1});
    const auto& bytes = encoded.payloads[unit].bytes;
    sps.insert(sps.end(), bytes.begin(), bytes.end());
  }
  EncodedImage image;
  image.buffer = sps.data();
  image.length = sps.size();
  EXPECT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), kVideoCodecUninitialized);
  decoder.RegisterDecodeCompleteCallback(&decoded);
  // libavcodec refuses a packet without a slice; either way nothing reaches the callback.
  EXPECT_NE(decoder.Decode(image, false, nullptr, nullptr, 0), kVideoCodecOk);
  // The decoder was set up for 352 x 288: the new size is taken from the SPS even though the call
  // itself returned an error.
  EXPECT_EQ(decoder.width(), 640);
  EXPECT_EQ(decoder.height(), 480);
  image.length = 0;
  EXPECT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), kVideoCodecErrParameter);
  EXPECT_TRUE(decoded.pictures.empty());
}

TEST(H264Sps, SizesOfBaselineAndHighProfiles) {
  // Baseline 640×480: profile 66, level 30, id 0, frame num 0, poc 2, refs 1, 39 and 29.
  const uint8_t baseline640[] = {0x42, 0xC0, 0x1E, 0xDA, 0x02, 0x80, 0xF6, 0x80};
  const auto size = tolvanewebrtc::parseH264SpsSize(baseline640, sizeof baseline640);
  // An SPS codes its size in macroblocks of 16, the width less one: (39 + 1) * 16 = 640 and (29 +
  // 1) * 16 = 480.
  EXPECT_EQ(size.width, 640);
  EXPECT_EQ(size.height, 480);
  // C++ has no arrays of length zero, so the array holds one byte and the length passed is 0.
  const uint8_t empty[] = {0};
  const auto cut = tolvanewebrtc::parseH264SpsSize(empty, 0);  // reads zeros past the end
  EXPECT_LE(cut.width, 8192 * 16);
  EXPECT_LE(cut.height, 8192 * 16);
}

TEST(Vp8Codec, PicturesSurviveAndKeyFramesOnRequest) {
  Vp8Encoder encoder;
  Vp8Decoder decoder;
  CollectEncoded encoded;
  CollectDecoded decoded;
  const VideoCodec codec = cifTestCodec(kVideoCodecVP8);
  ASSERT_EQ(encoder.InitEncode(&codec, 1, 1400), 0);
  ASSERT_EQ(decoder.InitDecode(&codec, 1), 0);
  encoder.RegisterEncodeCompleteCallback(&encoded);
  decoder.RegisterDecodeCompleteCallback(&decoded);
  for (uint32_t n = 0; n < 20; ++n) {
    I420Frame frame;
    drawTestFrame(n, 352, 288, frame);
    const VideoFrameType type = n == 10 ? kKeyFrame : kDeltaFrame;
    ASSERT_EQ(encoder.Encode(frame, nullptr, &type), 0);
    ASSERT_EQ(encoded.payloads.size(), n + 1);
    // Picture 0 is a key frame although a delta frame was asked for, as there is nothing before it
    // to refer to; picture 10 is one by request.
    EXPECT_EQ(encoded.payloads[n].frameType, n == 0 || n == 10 ? kKeyFrame : kDeltaFrame) << n;
    EncodedImage image;
    image.buffer = encoded.payloads[n].bytes.data();
    image.length = encoded.payloads[n].bytes.size();
    ASSERT_EQ(decoder.Decode(image, false, nullptr, nullptr, 0), 0);
    EXPECT_EQ(readTestFrameNumber(decoded.pictures.back()), n);
    EXPECT_GE(yPsnr(frame, decoded.pictures.back()), 30.0);
  }
}

}  // namespace
}  // namespace mediaengine
