#pragma once

#include <cstdint>

#include "media/engine/video_coding/video_codec_interface.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace tolvanewebrtc {

// H.264 decoder over libavcodec: byte-stream input (start codes), one thread, watches sequence
// parameter sets for a larger size, delivers I420 pictures to the decode-complete callback.
// Input whose sequence parameter set announces a picture beyond the negotiated and the largest
// sane size is refused before libavcodec sees it, and libavcodec itself is bound to the same
// size, so that a header form read otherwise here still gets no memory for such a picture.
class H264Decoder final : public mediaengine::VideoDecoder {
 public:
  H264Decoder();
  ~H264Decoder() override;
  H264Decoder(const H264Decoder&) = delete;
  H264Decoder& operator=(const H264Decoder&) = delete;

  int InitDecode(const mediaengine::VideoCodec* settings, int numberOfCores) override;
  int Decode(const mediaengine::EncodedImage& image, bool missingFrames,
             const mediaengine::RTPFragmentationHeader* fragmentation,
             const mediaengine::CodecSpecificInfo* info, int64_t renderTimeMs) override;
  int RegisterDecodeCompleteCallback(mediaengine::DecodedImageCallback* callback) override;
  int Release() override;
  int Reset() override { return 0; }
  int SetCodecConfigParameters(const uint8_t*, int) override { return 0; }
  mediaengine::VideoDecoder* Copy() override { return nullptr; }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  // The size of the call; libavcodec's format choice reads it.
  struct Negotiated {
    int width = 0, height = 0;
  };
  static AVPixelFormat pixelFormat(AVCodecContext* context, const AVPixelFormat* formats);
  void close();

  mediaengine::I420Frame decoded_;
  int width_ = 0, height_ = 0;
  Negotiated negotiated_;
  bool initialized_ = false;
  mediaengine::DecodedImageCallback* callback_ = nullptr;
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace tolvanewebrtc
