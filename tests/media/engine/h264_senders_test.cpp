// H.264 from senders that packetise otherwise than ours: a receiving engine shows every picture of
// a stream laid out as GStreamer's x264enc and rtph264pay send it by default, through the relay.
// The receiver's timers stand still and the sender waits for each picture to be shown, so a
// loaded machine changes nothing but the pace.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/video/video_engine_impl.h"
#include "media/engine/video_capture/test_frame_capturer.h"
#include "media/engine/video_capture/test_frames.h"
#include "media/engine/video_coding/h264_encoder.h"
#include "media/testing/free_ports.h"
#include "media/testing/loss_relay.h"
#include "platform/base/virtual_clock.h"
#include "video_codec_fixture.h"
#include "voice_engine_fixture.h"

namespace mediaengine {
namespace {

constexpr uint8_t kH264PayloadType = 96;
constexpr uint32_t kPictures = 30;
constexpr int kPictureWaitMs = 30'000;
constexpr uint8_t kAccessUnitDelimiter[] = {0x09, 0xF0};
constexpr size_t kSenderMtu = 600;  // smaller than ours, so that the larger slices go as FU-A

bool isSlice(const std::vector<uint8_t>& nal) {
  const uint8_t type = nal[0] & 0x1F;
  return type == 1 || type == 5;
}

// The NAL units our encoder made of one picture (its payloads are whole units at this size).
class PictureUnits final : public EncodedImageCallback {
 public:
  int Encoded(const EncodedImage& image, const CodecSpecificInfo*, const RTPFragmentationHeader*) override {
    units.emplace_back(image.buffer, image.buffer + image.length);
    return 0;
  }
  std::vector<std::vector<uint8_t>> units;
};

// Every picture opens with a STAP-A whose first unit is an access unit delimiter, followed by
// the parameter sets and SEI that lead the picture or, when none do, by its first slice; the
// other slices go alone or, beyond the sender's MTU, as FU-A.
class AggregatingH264Sender {
 public:
  // Sends unbound, to port (RTP) and port + 1 (RTCP, unused).
  explicit AggregatingH264Sender(int port) {
    socket_.setDestination("127.0.0.1", port, port + 1);
    const VideoCodec codec = cifTestCodec(kVideoCodecH264);
    encoder_.InitEncode(&codec, 1, kH264MaxRtpPayload);
    encoder_.RegisterEncodeCompleteCallback(&encoded_);
  }

  void send(uint32_t number) {
    I420Frame frame;
    drawTestFrame(number, 352, 288, frame);
    encoded_.units.clear();
    encoder_.Encode(frame, nullptr, nullptr);
    const auto& units = encoded_.units;
    std::vector<std::vector<uint8_t>> payloads;
    std::vector<uint8_t> stap = {kH264NalStapA};
    addToStap(stap, std::vector<uint8_t>(std::begin(kAccessUnitDelimiter), std::end(kAccessUnitDelimiter)));
    size_t next = 0;
    while (next < units.size() && !isSlice(units[next])) addToStap(stap, units[next++]);
    if (next == 0 && !units.empty() && units[0].size() < kSenderMtu) addToStap(stap, units[next++]);
    payloads.push_back(std::move(stap));
    for (; next < units.size(); ++next) addUnit(payloads, units[next]);
    const uint32_t timestamp = 90000 + number * (90000 / 15);
    for (size_t i = 0; i < payloads.size(); ++i) {
      const auto packet = buildRtpPacket(kH264PayloadType, i + 1 == payloads.size(), sequence_++,
                                         timestamp, 0x5eed, payloads[i].data(), payloads[i].size());
      socket_.sendRtp(packet);
    }
  }

 private:
  static void addToStap(std::vector<uint8_t>& stap, const std::vector<uint8_t>& nal) {
    stap.push_back(static_cast<uint8_t>(nal.size() >> 8));
    stap.push_back(static_cast<uint8_t>(nal.size()));
    stap.insert(stap.end(), nal.begin(), nal.end());
  }
  static void addUnit(std::vector<std::vector<uint8_t>>& payloads, const std::vector<uint8_t>& nal) {
    if (nal.size() <= kSenderMtu) {
      payloads.push_back(nal);
      return;
    }
    const uint8_t indicator = static_cast<uint8_t>((nal[0] & 0x60) | kH264NalFuA);
    for (size_t offset = 1; offset < nal.size(); offset += kSenderMtu - 2) {
      const size_t take = std::min(kSenderMtu - 2, nal.size() - offset);
      std::vector<uint8_t> fragment = {indicator, static_cast<uint8_t>((offset == 1 ? 0x80 : 0) |
                                                                       (offset + take == nal.size() ? 0x40 : 0) |
                                                                       (nal[0] & 0x1F))};
      fragment.insert(fragment.end(), nal.begin() + static_cast<long>(offset),
                      nal.begin() + static_cast<long>(offset + take));
      payloads.push_back(std::move(fragment));
    }
  }

  VideoRtpSocket socket_;
  tolvanewebrtc::H264Encoder encoder_;
  PictureUnits encoded_;
  uint16_t sequence_ = 4000;
};

class ForeignH264Sender : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    clock_ = std::make_shared<foundation::VirtualClock>(1000.0);
    foundation::setClock(clock_);
    Environment environment;
    environment.bindAddress = "127.0.0.1";
    auto view = view_;
    environment.renderer = [view](int, void*) -> std::shared_ptr<VideoRenderSink> { return view; };
    setEnvironment(environment);
    engine_ = std::make_unique<VideoEngineImpl>();
    ASSERT_EQ(engine_->Init(), 0);
    ASSERT_EQ(engine_->CreateChannel(channel_), 0);
    const int port = freeEvenPortPair(), peer = freeEvenPortPair();
    ASSERT_EQ(engine_->SetLocalReceiver(channel_, port, port + 1, nullptr), 0);
    ASSERT_EQ(engine_->SetSendDestination(channel_, "127.0.0.1", peer, peer + 1, 0, 0), 0);
    VideoCodec codec = cifTestCodec(kVideoCodecH264);
    codec.plType = kH264PayloadType;
    ASSERT_EQ(engine_->SetReceiveCodec(channel_, codec), 0);
    ASSERT_EQ(engine_->SetRTCPStatus(channel_, kRtcpNonCompound_RFC5506), 0);
    ASSERT_EQ(engine_->AddRenderer(channel_, view_.get(), 2, nullptr, 0, 0, 1, 1), 0);
    ASSERT_EQ(engine_->StartRender(channel_), 0);
    ASSERT_EQ(engine_->StartReceive(channel_), 0);
    relay_ = std::make_unique<LossRelay>(port);
    ASSERT_GT(relay_->port(), 0);
  }
  void TearDown() override {
    engine_.reset();
    relay_.reset();
    setEnvironment({});
    foundation::setClock(nullptr);
  }

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::shared_ptr<RecordingRenderer> view_ = std::make_shared<RecordingRenderer>();
  std::unique_ptr<VideoEngineImpl> engine_;
  int channel_ = -1;
  std::unique_ptr<LossRelay> relay_;
};

TEST_P(ForeignH264Sender, PicturesOpeningWithAnAccessUnitDelimiterAreShown) {
  const bool reordered = GetParam();
  if (reordered) relay_->setRule(LossRelay::overtakeEvery(7));
  AggregatingH264Sender sender(relay_->port());
  for (uint32_t number = 0; number < kPictures; ++number) {
    sender.send(number);
    ASSERT_TRUE(waitFor([&] { return view_->newestNumber() >= number; }, kPictureWaitMs))
        << "picture " << number << " not shown; " << engine_->channel(channel_)->plisSent()
        << " key frame requests";
  }
  const auto frames = view_->frames();
  ASSERT_EQ(frames.size(), kPictures);
  for (uint32_t number = 0; number < kPictures; ++number) {
    EXPECT_EQ(frames[number].number, number);
    EXPECT_GE(frames[number].psnr, 30.0) << "picture " << number;
  }
  EXPECT_EQ(engine_->channel(channel_)->plisSent(), 0);
  if (reordered) {
    EXPECT_GT(relay_->reordered(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Relay, ForeignH264Sender, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Reordering" : "InOrder"; });

}  // namespace
}  // namespace mediaengine
