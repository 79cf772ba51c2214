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

#include "media/engine/rtp_video/vp8_rtp.h"
#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/video/video_engine_impl.h"
#include "media/engine/video_capture/test_frame_capturer.h"
#include "media/engine/video_coding/h264_decoder.h"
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

// A baseline SPS (with its NAL header and start code) for a size in macroblocks.
std::vector<uint8_t> spsNal(uint32_t widthMbs, uint32_t heightMbs) {
  std::vector<bool> bits;
  auto u = [&](uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  auto ue = [&](uint32_t value) {
    const uint64_t coded = uint64_t{value} + 1;
    int length = 0;
    while ((coded >> length) > 1) ++length;
    u(0, length);
    for (int i = length; i >= 0; --i) bits.push_back((coded >> i) & 1);
  };
  u(66, 8);  // profile: baseline
  u(0, 8);   // constraint flags and reserved bits
  u(30, 8);  // level 3.0
  ue(0);     // seq_parameter_set_id
  ue(0);     // log2_max_frame_num_minus4
  ue(2);     // pic_order_cnt_type
  ue(1);     // max_num_ref_frames
  u(0, 1);   // gaps_in_frame_num_value_allowed_flag
  ue(widthMbs - 1);
  ue(heightMbs - 1);
  u(1, 1);  // frame_mbs_only_flag
  u(1, 1);  // direct_8x8_inference_flag
  u(0, 1);  // frame_cropping_flag
  u(0, 1);  // vui_parameters_present_flag
  u(1, 1);  // stop bit
  while (bits.size() % 8) bits.push_back(false);
  std::vector<uint8_t> rbsp;
  for (size_t i = 0; i < bits.size(); i += 8) {
    uint8_t byte = 0;
    for (size_t b = 0; b < 8; ++b) byte = static_cast<uint8_t>((byte << 1) | bits[i + b]);
    rbsp.push_back(byte);
  }
  std::vector<uint8_t> nal = {0, 0, 0, 1, 0x67};
  int zeros = 0;
  for (const uint8_t byte : rbsp) {  // emulation prevention, as an encoder writes it
    if (zeros >= 2 && byte <= 3) {
      nal.push_back(3);
      zeros = 0;
    }
    zeros = byte == 0 ? zeros + 1 : 0;
    nal.push_back(byte);
  }
  return nal;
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
