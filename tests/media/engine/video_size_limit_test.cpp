// Key frames announcing a picture far beyond the call's are refused before a decoder allocates
// for them, for both codecs, and a receiving channel asks for a proper key frame instead.

#include "media/engine/video_coding/video_size_limit.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>

#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/rtp_video/vp8_rtp.h"
#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/video/video_engine_impl.h"
#include "media/engine/video_capture/test_frame_capturer.h"
#include "media/engine/video_coding/h264_decoder.h"
#include "media/engine/video_coding/h264_sps.h"
#include "media/engine/video_coding/vp8_codec.h"
#include "media/testing/free_ports.h"
#include "video_codec_fixture.h"
#include "voice_engine_fixture.h"

namespace mediaengine {
namespace {

// One RTP datagram of 66 bytes: a VP8 key frame whose header announces 16383 x 16383.
std::vector<uint8_t> hugeVp8KeyFrameDatagram() {
  std::vector<uint8_t> frame = {0x10, 0x05, 0x00,  // key frame, shown, first partition 40 bytes
                                0x9d, 0x01, 0x2a,  // start code
                                0xff, 0x3f, 0xff, 0x3f};
  frame.resize(50, 0x5a);
  const std::vector<uint8_t> descriptor = {0x90, 0x80, 0x80, 0x01};  // X, S; I; picture id 1
  std::vector<uint8_t> payload = descriptor;
  payload.insert(payload.end(), frame.begin(), frame.end());
  return buildRtpPacket(120, true, 7, 90000, 0x1234, payload.data(), payload.size());
}

// How a test sequence parameter set is laid out besides its size.
struct SpsForm {
  uint8_t profile = 66;  // baseline
  // The chroma format, bit depths and scaling lists, as the high profiles carry them.
  bool chromaInfo = false;
  uint32_t chromaFormat = 1;
  uint32_t bitDepthMinus8 = 0;
  bool scalingLists = false;  // every list sent, none of them flat
  uint32_t pocType = 2;
};

class BitWriter {
 public:
  void u(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits_.push_back((value >> i) & 1);
  }
  void ue(uint32_t value) {
    const uint64_t coded = uint64_t{value} + 1;
    int length = 0;
    while ((coded >> length) > 1) ++length;
    u(0, length);
    for (int i = length; i >= 0; --i) bits_.push_back((coded >> i) & 1);
  }
  void se(int32_t value) { ue(value > 0 ? 2 * static_cast<uint32_t>(value) - 1 : 2 * static_cast<uint32_t>(-value)); }
  // The payload behind a NAL header: stop bit, alignment, emulation prevention.
  std::vector<uint8_t> nal(uint8_t header) {
    u(1, 1);
    while (bits_.size() % 8) bits_.push_back(false);
    std::vector<uint8_t> out = {0, 0, 0, 1, header};
    int zeros = 0;
    for (size_t i = 0; i < bits_.size(); i += 8) {
      uint8_t byte = 0;
      for (size_t b = 0; b < 8; ++b) byte = static_cast<uint8_t>((byte << 1) | bits_[i + b]);
      if (zeros >= 2 && byte <= 3) {
        out.push_back(3);
        zeros = 0;
      }
      zeros = byte == 0 ? zeros + 1 : 0;
      out.push_back(byte);
    }
    return out;
  }

 private:
  std::vector<bool> bits_;
};

// A sequence parameter set (with its NAL header and start code) for a size in macroblocks.
std::vector<uint8_t> spsNal(uint32_t widthMbs, uint32_t heightMbs, const SpsForm& form = {}) {
  BitWriter w;
  w.u(form.profile, 8);
  w.u(0, 8);   // constraint flags and reserved bits
  w.u(30, 8);  // level 3.0
  w.ue(0);     // seq_parameter_set_id
  if (form.chromaInfo) {
    w.ue(form.chromaFormat);
    if (form.chromaFormat == 3) w.u(0, 1);  // separate_colour_plane_flag
    w.ue(form.bitDepthMinus8);
    w.ue(form.bitDepthMinus8);
    w.u(0, 1);  // qpprime_y_zero_transform_bypass_flag
    w.u(form.scalingLists, 1);
    if (form.scalingLists) {
      for (int list = 0; list < (form.chromaFormat == 3 ? 12 : 8); ++list) {
        w.u(1, 1);
        // The scale climbs from 8 and never reaches 0, so that every delta is read.
        for (int j = 0; j < (list < 6 ? 16 : 64); ++j) w.se(j % 2 ? 3 : -2);
      }
    }
  }
  w.ue(0);  // log2_max_frame_num_minus4
  w.ue(form.pocType);
  if (form.pocType == 0) w.ue(2);
  if (form.pocType == 1) {
    w.u(0, 1);
    w.se(-1);
    w.se(2);
    w.ue(3);
    for (const int offset : {1, -2, 5}) w.se(offset);
  }
  w.ue(1);  // max_num_ref_frames
  w.u(0, 1);  // gaps_in_frame_num_value_allowed_flag
  w.ue(widthMbs - 1);
  w.ue(heightMbs - 1);
  w.u(1, 1);  // frame_mbs_only_flag
  w.u(1, 1);  // direct_8x8_inference_flag
  w.u(0, 1);  // frame_cropping_flag
  w.u(0, 1);  // vui_parameters_present_flag
  return w.nal(0x67);
}

// A picture parameter set and the start of an IDR slice of an I picture for the set above: with
// them libavcodec sizes the picture.
std::vector<uint8_t> ppsAndIdrSlice(uint32_t pocType = 2) {
  std::vector<uint8_t> units = {0, 0, 0, 1, 0x68, 0xCE, 0x38, 0x80};
  BitWriter slice;
  slice.ue(0);  // first_mb_in_slice
  slice.ue(7);  // I slice
  slice.ue(0);  // pic_parameter_set_id
  slice.u(0, 4);  // frame_num
  slice.ue(0);  // idr_pic_id
  if (pocType == 0) slice.u(0, 6);  // pic_order_cnt_lsb
  if (pocType == 1) slice.se(0);    // delta_pic_order_cnt[0]
  slice.u(0, 2);  // dec_ref_pic_marking
  slice.se(0);  // slice_qp_delta
  slice.ue(0);  // the first macroblock, I_NxN
  const auto idr = slice.nal(0x65);
  units.insert(units.end(), idr.begin(), idr.end());
  return units;
}

std::vector<uint8_t> spsPpsIdr(uint32_t widthMbs, uint32_t heightMbs, const SpsForm& form = {}) {
  std::vector<uint8_t> stream = spsNal(widthMbs, heightMbs, form);
  const auto rest = ppsAndIdrSlice(form.pocType);
  stream.insert(stream.end(), rest.begin(), rest.end());
  return stream;
}

class CountDecoded final : public DecodedImageCallback {
 public:
  int Decoded(I420Frame&) override {
    ++pictures;
    return 0;
  }
  int pictures = 0;
};

// What a decoder opened at 352 x 288 answers to the bytes, and how many pictures it gave.
int decodeAtCif(VideoDecoder& decoder, VideoCodecType type, std::vector<uint8_t>& bytes, int& pictures) {
  CountDecoded decoded;
  const VideoCodec codec = cifTestCodec(type);
  if (decoder.InitDecode(&codec, 1) != kVideoCodecOk) return kVideoCodecUninitialized;
  decoder.RegisterDecodeCompleteCallback(&decoded);
  EncodedImage image;
  image.buffer = bytes.data();
  image.length = bytes.size();
  const int result = decoder.Decode(image, false, nullptr, nullptr, 0);
  pictures = decoded.pictures;
  return result;
}

TEST(VideoSizeLimit, AllowsTheCallsSizeAndFullHdEitherWayUp) {
  const struct {
    int width, height, negotiatedWidth, negotiatedHeight;
    bool allowed;
  } cases[] = {
      {352, 288, 352, 288, true},      {640, 480, 352, 288, true},
      {1920, 1088, 352, 288, true},    {1088, 1920, 352, 288, true},
      {1920, 1920, 352, 288, false},   {16383, 16383, 352, 288, false},
      {3840, 2160, 3840, 2160, true},  {3856, 2160, 3840, 2160, false},
      {0, 288, 352, 288, false},       {2048, 16, 352, 288, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(videoSizeAllowed(c.width, c.height, c.negotiatedWidth, c.negotiatedHeight), c.allowed)
        << c.width << "x" << c.height;
}

TEST(VideoSizeLimit, TheSixtySixByteVp8DatagramIsRefusedBeforeDecoding) {
  const std::vector<uint8_t> datagram = hugeVp8KeyFrameDatagram();
  ASSERT_EQ(datagram.size(), 66u);
  RtpPacket packet;
  ASSERT_TRUE(parseRtpPacket(datagram.data(), datagram.size(), packet));
  Vp8PayloadInfo info;
  ASSERT_TRUE(parseVp8Descriptor(packet.payload.data(), packet.payload.size(), info));
  ASSERT_TRUE(info.keyFrame);
  std::vector<uint8_t> frame(packet.payload.begin() + static_cast<long>(info.headerBytes),
                             packet.payload.end());
  int width = 0, height = 0;
  ASSERT_TRUE(vp8KeyFrameSize(frame.data(), frame.size(), width, height));
  EXPECT_EQ(width, 16383);
  EXPECT_EQ(height, 16383);

  Vp8Decoder decoder;
  int pictures = -1;
  EXPECT_EQ(decodeAtCif(decoder, kVideoCodecVP8, frame, pictures), kVideoCodecErrParameter);
  EXPECT_EQ(pictures, 0);
}

TEST(VideoSizeLimit, AnH264StreamAnnouncingAHugePictureIsRefusedBeforeDecoding) {
  EXPECT_TRUE(h264StreamSizeAllowed(spsNal(22, 18).data(), spsNal(22, 18).size(), 352, 288));
  EXPECT_TRUE(h264StreamSizeAllowed(spsNal(40, 30).data(), spsNal(40, 30).size(), 352, 288));
  // The size field of 65536 macroblocks needs escaping: it must be read through it.
  for (const auto& [widthMbs, heightMbs] : {std::pair{1024u, 1024u}, std::pair{65536u, 18u}}) {
    std::vector<uint8_t> stream = spsNal(22, 18);  // a small one first does not hide the big one
    const auto huge = spsNal(widthMbs, heightMbs);
    stream.insert(stream.end(), huge.begin(), huge.end());
    stream.insert(stream.end(), {0, 0, 0, 1, 0x68, 0xce, 0x38, 0x80, 0, 0, 0, 1, 0x65, 0x88, 0x84});
    EXPECT_FALSE(h264StreamSizeAllowed(stream.data(), stream.size(), 352, 288)) << widthMbs;

    tolvanewebrtc::H264Decoder decoder;
    int pictures = -1;
    EXPECT_EQ(decodeAtCif(decoder, kVideoCodecH264, stream, pictures), kVideoCodecErrParameter);
    EXPECT_EQ(decoder.width(), 352) << "the announced size is not taken";
    EXPECT_EQ(pictures, 0);
  }
}

TEST(VideoSizeLimit, SequenceHeadersOfEveryProfileAreReadInFull) {
  const struct {
    const char* what;
    SpsForm form;
    bool decodable;  // libavcodec reads it as written and gives an I420 picture
  } cases[] = {
      {"baseline", {}, true},
      {"baseline, picture order type 1", {66, false, 1, 0, false, 1}, true},
      {"high", {100, true}, true},
      {"high, scaling lists, picture order type 0", {100, true, 1, 0, true, 0}, true},
      {"high 10", {110, true, 1, 2}, false},
      {"high 4:2:2", {122, true, 2}, false},
      {"high 4:4:4, twelve scaling lists", {244, true, 3, 0, true}, false},
      {"CAVLC 4:4:4", {44, true, 3}, false},
      {"scalable high", {83, true}, true},
      {"scalable high intra", {86, true}, true},
      {"stereo high", {118, true}, true},
      {"multiview high", {128, true}, true},
      {"multiview depth high", {138, true}, true},
      {"enhanced multiview depth high", {139, true}, false},
      {"multiview depth high, 3D", {134, true}, false},
      {"MFC high", {135, true}, false},
      {"old high 4:4:4", {144, true, 1, 0, true}, true},
  };
  for (const auto& c : cases) {
    const auto cif = spsNal(22, 18, c.form);
    EXPECT_TRUE(h264StreamSizeAllowed(cif.data(), cif.size(), 352, 288)) << c.what;
    // 16128 x 16128: over a gigabyte of decoder tables.
    auto huge = spsPpsIdr(1008, 1008, c.form);
    EXPECT_FALSE(h264StreamSizeAllowed(huge.data(), huge.size(), 352, 288)) << c.what;
    tolvanewebrtc::H264Decoder decoder;
    int pictures = -1;
    EXPECT_EQ(decodeAtCif(decoder, kVideoCodecH264, huge, pictures), kVideoCodecErrParameter) << c.what;
    EXPECT_EQ(pictures, 0) << c.what;
    if (!c.decodable) continue;
    // The header was written as libavcodec reads it: a picture of that size comes out.
    auto stream = spsPpsIdr(22, 18, c.form);
    tolvanewebrtc::H264Decoder cifDecoder;
    EXPECT_EQ(decodeAtCif(cifDecoder, kVideoCodecH264, stream, pictures), kVideoCodecOk) << c.what;
    EXPECT_EQ(pictures, 1) << c.what;
  }
}

TEST(VideoSizeLimit, AHeaderThatCannotBeReadIsRefused) {
  SpsForm form{100, true};
  form.chromaFormat = 4;
  const auto bad = spsNal(22, 18, form);
  EXPECT_FALSE(h264StreamSizeAllowed(bad.data(), bad.size(), 352, 288));
}

// One RTP datagram of 44 bytes: a STAP-A of a high-profile sequence header announcing
// 16128 x 16128, a picture parameter set and an IDR slice. Two scaling lists of one entry each
// stand before the size: a reader that takes only their flags finds 16 x 608 (fields) instead.
std::vector<uint8_t> hugeHighProfileDatagram() {
  return {0x80, 0xe0, 0x00, 0x07, 0x00, 0x01, 0x5f, 0x90, 0x00, 0x00, 0x12, 0x34,  // RTP, PT 96
          0x18,                                                                  // STAP-A
          0x00, 0x10, 0x67, 0x64, 0x00, 0x1e, 0xad, 0x10, 0x8c, 0x22, 0x09, 0x90,  // SPS, high
          0x00, 0xfc, 0x00, 0x1f, 0x86, 0x40,
          0x00, 0x04, 0x68, 0xce, 0x38, 0x80,                                    // PPS
          0x00, 0x05, 0x65, 0x88, 0x80, 0x81, 0xc0};                             // IDR slice
}

TEST(VideoSizeLimit, TheHighProfileDatagramIsRefusedBeforeDecoding) {
  const auto datagram = hugeHighProfileDatagram();
  ASSERT_EQ(datagram.size(), 44u);
  RtpPacket packet;
  ASSERT_TRUE(parseRtpPacket(datagram.data(), datagram.size(), packet));
  H264RtpParser parser;
  H264Unit unit;
  ASSERT_TRUE(parser.parse(packet.payload.data(), packet.payload.size(), unit));
  EXPECT_FALSE(h264StreamSizeAllowed(unit.bytes.data(), unit.bytes.size(), 352, 288));
  tolvanewebrtc::H264Decoder decoder;
  int pictures = -1;
  EXPECT_EQ(decodeAtCif(decoder, kVideoCodecH264, unit.bytes, pictures), kVideoCodecErrParameter);
  EXPECT_EQ(pictures, 0);
  EXPECT_EQ(decoder.width(), 352);
}

TEST(VideoSizeLimit, LibavcodecItselfRefusesAHeaderItReadsOtherwise) {
  // Profile 134 as libavcodec reads it, without the chroma format and bit depths: 16128 x 16128.
  // Read as the standard lays that profile out, the same bits announce 16 x 16.
  std::vector<uint8_t> stream = {0,    0,    0,    1,    0x67, 0x86, 0x00, 0x1e, 0xb9, 0x42, 0x20, 0x07,
                                 0xe0, 0x00, 0xfc, 0x33, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe};
  const auto rest = ppsAndIdrSlice();
  stream.insert(stream.end(), rest.begin(), rest.end());
  const auto standard = tolvanewebrtc::parseH264SpsSize(stream.data() + 5, 19);
  ASSERT_TRUE(standard.valid);
  ASSERT_EQ(standard.width, 16);
  tolvanewebrtc::H264Decoder decoder;
  int pictures = -1;
  EXPECT_LT(decodeAtCif(decoder, kVideoCodecH264, stream, pictures), 0);
  EXPECT_EQ(pictures, 0);
}

std::atomic<int> g_hugeSizeReports{0};
int countSize(int, int, int) {
  ++g_hugeSizeReports;
  return 0;
}

TEST(VideoSizeLimit, AReceivingChannelRefusesTheDatagramAndAsksForAKeyFrame) {
  Environment environment;
  environment.bindAddress = "127.0.0.1";
  auto view = std::make_shared<RecordingRenderer>();
  environment.renderer = [view](int, void*) -> std::shared_ptr<VideoRenderSink> { return view; };
  setEnvironment(environment);
  VideoEngineImpl engine;
  ASSERT_EQ(engine.Init(), 0);
  int channel = -1;
  ASSERT_EQ(engine.CreateChannel(channel), 0);
  const int port = freeEvenPortPair(), peer = freeEvenPortPair();
  ASSERT_EQ(engine.SetLocalReceiver(channel, port, port + 1, nullptr), 0);
  ASSERT_EQ(engine.SetSendDestination(channel, "127.0.0.1", peer, peer + 1, 0, 0), 0);
  const VideoCodec codec = [] {
    VideoCodec vp8 = cifTestCodec(kVideoCodecVP8);
    vp8.plType = 120;
    return vp8;
  }();
  ASSERT_EQ(engine.SetReceiveCodec(channel, codec), 0);
  ASSERT_EQ(engine.AddRenderer(channel, view.get(), 2, countSize, 0, 0, 1, 1), 0);
  ASSERT_EQ(engine.StartRender(channel), 0);
  ASSERT_EQ(engine.StartReceive(channel), 0);

  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(port));
  const auto datagram = hugeVp8KeyFrameDatagram();
  ASSERT_EQ(sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to), 66);
  close(fd);
  EXPECT_TRUE(waitFor([&] { return engine.channel(channel)->plisSent() > 0; }, 20'000))
      << "the refused key frame brings a key frame request";
  EXPECT_EQ(view->count(), 0u);
  EXPECT_EQ(g_hugeSizeReports.load(), 0);
  engine.DeleteChannel(channel);
  setEnvironment({});
}

}  // namespace
}  // namespace mediaengine
