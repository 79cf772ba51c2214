#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "media/engine/video_coding/video_codec_interface.h"

namespace mediaengine {

// VP8 over libvpx: real-time, constant bit rate, error resilient. The encoder hands each frame
// whole to the callback; the RTP side cuts it into packets.
class Vp8Encoder final : public VideoEncoder {
 public:
  Vp8Encoder();
  ~Vp8Encoder() override;
  Vp8Encoder(const Vp8Encoder&) = delete;
  Vp8Encoder& operator=(const Vp8Encoder&) = delete;

  int InitEncode(const VideoCodec* settings, int numberOfCores, uint32_t maxPayloadSize) override;
  int Encode(const I420Frame& picture, const CodecSpecificInfo* info,
             const VideoFrameType* frameType) override;
  int RegisterEncodeCompleteCallback(EncodedImageCallback* callback) override;
  int Release() override;
  int SetChannelParameters(uint32_t, int) override { return kVideoCodecOk; }
  int SetRates(uint32_t newBitRateKbit, uint32_t frameRate) override;
  int SetPeriodicKeyFrames(bool) override { return kVideoCodecOk; }
  int CodecConfigParameters(uint8_t*, int) override { return kVideoCodecOk; }

 private:
  int open(int width, int height);
  struct Libvpx;
  std::unique_ptr<Libvpx> vpx_;
  VideoCodec settings_{};
  EncodedImageCallback* callback_ = nullptr;
  bool initialized_ = false;
  uint16_t pictureId_ = 0;
  int64_t pts_ = 0;
  std::vector<uint8_t> frame_;
};

// Refuses a key frame announcing a picture beyond the negotiated and the largest sane size
// before libvpx allocates for it.
class Vp8Decoder final : public VideoDecoder {
 public:
  Vp8Decoder();
  ~Vp8Decoder() override;
  Vp8Decoder(const Vp8Decoder&) = delete;
  Vp8Decoder& operator=(const Vp8Decoder&) = delete;

  int InitDecode(const VideoCodec* settings, int numberOfCores) override;
  int Decode(const EncodedImage& image, bool missingFrames,
             const RTPFragmentationHeader* fragmentation, const CodecSpecificInfo* info,
             int64_t renderTimeMs) override;
  int RegisterDecodeCompleteCallback(DecodedImageCallback* callback) override;
  int Release() override;
  int Reset() override { return kVideoCodecOk; }
  int SetCodecConfigParameters(const uint8_t*, int) override { return kVideoCodecOk; }
  VideoDecoder* Copy() override { return nullptr; }

 private:
  struct Libvpx;
  std::unique_ptr<Libvpx> vpx_;
  DecodedImageCallback* callback_ = nullptr;
  bool initialized_ = false;
  int negotiatedWidth_ = 0, negotiatedHeight_ = 0;
  I420Frame decoded_;
};

}  // namespace mediaengine
