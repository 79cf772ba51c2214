#pragma once

#include <cstdint>

#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/video_coding/video_codec_interface.h"

struct x264_t;

namespace tolvanewebrtc {

// H.264 encoder over x264 (baseline, zero latency, slices of at most 1300 bytes, periodic intra
// refresh); cuts its output into RTP payloads (single NAL unit or FU-A) and hands each payload
// to the encode-complete callback with the marker bit in the codec-specific information.
class H264Encoder final : public mediaengine::VideoEncoder {
 public:
  H264Encoder() = default;
  ~H264Encoder() override;
  H264Encoder(const H264Encoder&) = delete;
  H264Encoder& operator=(const H264Encoder&) = delete;

  int InitEncode(const mediaengine::VideoCodec* settings, int numberOfCores,
                 uint32_t maxPayloadSize) override;
  int Encode(const mediaengine::I420Frame& picture, const mediaengine::CodecSpecificInfo* info,
             const mediaengine::VideoFrameType* frameType) override;
  int RegisterEncodeCompleteCallback(mediaengine::EncodedImageCallback* callback) override;
  int Release() override;
  int SetChannelParameters(uint32_t, int) override { return 0; }
  int SetRates(uint32_t newBitRateKbit, uint32_t frameRate) override;
  int SetPeriodicKeyFrames(bool enable) override {
    periodicKeyFrames_ = enable;
    return 0;
  }
  int CodecConfigParameters(uint8_t*, int) override { return 0; }

  uint32_t frameCounter() const { return frameCounter_; }
  // How often x264 was opened: a size change reopens it (x264 cannot change size in place).
  int opens() const { return opens_; }

 private:
  int open(int width, int height);
  void handOver(const uint8_t* payload, size_t length, bool marker);

  mediaengine::EncodedImage encodedImage_;
  mediaengine::EncodedImageCallback* callback_ = nullptr;
  mediaengine::VideoCodec settings_{};
  bool initialized_ = false;
  uint16_t pictureId_ = 0;
  bool periodicKeyFrames_ = true;
  uint32_t frameCounter_ = 0;
  x264_t* encoder_ = nullptr;
  int width_ = 0, height_ = 0;
  int opens_ = 0;
  uint8_t packet_[mediaengine::kH264MaxRtpPayload] = {};
  mediaengine::H264Packetizer packetizer_;
};

}  // namespace tolvanewebrtc
