/*
 * Decodes H.264 byte-stream input through libavcodec and delivers packed I420 pictures to the
 * registered callback. InitDecode() builds the context, frame and packet, Decode() sends one input
 * and fetches at most one picture, and Release() frees everything. The negotiated size limits the
 * input twice: in Decode() before libavcodec gets the data, and in pixelFormat() when libavcodec
 * asks for an output format. Decode() needs both a successful InitDecode() and a callback.
 */
#include "media/engine/video_coding/h264_decoder.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "media/engine/video_coding/h264_sps.h"
#include "media/engine/video_coding/video_size_limit.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace tolvanewebrtc {

using namespace mediaengine;

namespace {

// libavcodec's open and close are not safe to run at once from several threads.
std::mutex& h264CodecOpenLock() {
  // One mutex for all decoders of the process, created on first use.
  static std::mutex lock;
  return lock;
}

// NAL unit type 7, the sequence parameter set, with nal_ref_idc 3; Decode() compares the whole
// byte.
constexpr uint8_t kSpsHeaderByte = 0x67;

}  // namespace

H264Decoder::H264Decoder() = default;

H264Decoder::~H264Decoder() { Release(); }

int H264Decoder::RegisterDecodeCompleteCallback(DecodedImageCallback* callback) {
  callback_ = callback;
  return kVideoCodecOk;
}

// Runs with h264CodecOpenLock() held by InitDecode() or Release(). It must not lock by itself,
// since the mutex is not recursive. The libavcodec free functions null the pointers, so a second
// call does nothing.
void H264Decoder::close() {
  if (context_) avcodec_free_context(&context_);
  if (frame_) av_frame_free(&frame_);
  if (packet_) av_packet_free(&packet_);
}

// The callback stays registered, so a later InitDecode() can go on with it.
int H264Decoder::Release() {
  std::lock_guard guard(h264CodecOpenLock());
  decoded_.buffer.clear();
  decoded_.buffer.shrink_to_fit();
  initialized_ = false;
  close();
  return kVideoCodecOk;
}

int H264Decoder::InitDecode(const VideoCodec* settings, int) {
  if (!settings || settings->width == 0 || settings->height == 0) return kVideoCodecErrParameter;
  std::lock_guard guard(h264CodecOpenLock());
  close();
  width_ = negotiated_.width = settings->width;
  height_ = negotiated_.height = settings->height;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
  if (!codec) return kVideoCodecError;
  context_ = avcodec_alloc_context3(codec);
  if (!context_) return kVideoCodecError;
  context_->thread_count = 1;  // more threads hold pictures back
  // libavcodec asks for the pixel format of a new sequence header before it sizes its tables
  // for it: the size is refused there. The pixel bound guards the picture allocation besides.
  context_->max_pixels = std::max<int64_t>(int64_t{negotiated_.width} * negotiated_.height, kMaxVideoPixels);
  // The context keeps a pointer to this member, which stays valid because the decoder can be
  // neither copied nor moved.
  context_->opaque = &negotiated_;
  context_->get_format = pixelFormat;
  if (avcodec_open2(context_, codec, nullptr) < 0) {
    close();
    return kVideoCodecError;
  }
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!frame_ || !packet_) {
    close();
    return kVideoCodecMemory;
  }
  initialized_ = true;
  return kVideoCodecOk;
}

// libavcodec calls this with a list that ends in AV_PIX_FMT_NONE. Returning that value makes
// decoding of the sequence fail, which is how an oversized picture is turned down.
AVPixelFormat H264Decoder::pixelFormat(AVCodecContext* context, const AVPixelFormat* formats) {
  const auto* negotiated = static_cast<const Negotiated*>(context->opaque);
  if (!videoSizeAllowed(context->coded_width, context->coded_height, negotiated->width,
                        negotiated->height))
    return AV_PIX_FMT_NONE;
  // Pictures leave as 8-bit I420: higher bit depths and other chroma formats are refused.
  for (const AVPixelFormat* format = formats; *format != AV_PIX_FMT_NONE; ++format)
    if (*format == AV_PIX_FMT_YUV420P || *format == AV_PIX_FMT_YUVJ420P) return *format;
  return AV_PIX_FMT_NONE;
}

int H264Decoder::Decode(const EncodedImage& image, bool, const RTPFragmentationHeader*,
                        const CodecSpecificInfo*, int64_t) {
  if (!image.buffer) return kVideoCodecErrParameter;
  if (!callback_) return kVideoCodecUninitialized;
  if (image.length == 0) return kVideoCodecErrParameter;
  if (!initialized_) return kVideoCodecUninitialized;
  if (!h264StreamSizeAllowed(image.buffer, image.length, negotiated_.width, negotiated_.height))
    return kVideoCodecErrParameter;
  // Guarantees that the header byte behind the longer start code and at least one byte after it
  // exist.
  if (image.length > 5) {
    size_t header = 0;
    if (std::memcmp(image.buffer, "\0\0\0\1", 4) == 0) header = 4;
    else if (std::memcmp(image.buffer, "\0\0\1", 3) == 0) header = 3;
    // Looks at the first NAL unit only. For 00 00 00 01 67 header is 4, and parsing starts at byte
    // 5.
    if (header && image.buffer[header] == kSpsHeaderByte) {
      const H264SpsSize size =
          parseH264SpsSize(image.buffer + header + 1, image.length - header - 1);
      // A larger announced size shows in width() and height() before a picture comes out; the
      // decoded frame then sets the final size.
      if (size.width > width_ || size.height > height_) {
        decoded_.buffer.clear();
        width_ = size.width;
        height_ = size.height;
      }
    }
  }
  packet_->data = image.buffer;
  packet_->size = static_cast<int>(image.length);
  int result = avcodec_send_packet(context_, packet_);
  // The packet only borrowed the caller's bytes, so the pointer is dropped before any return.
  packet_->data = nullptr;
  packet_->size = 0;
  // Errors from libavcodec go out as its own negative codes, not as one of the kVideoCodec
  // constants.
  if (result < 0) return result;
  result = avcodec_receive_frame(context_, frame_);
  // The decoder wants more input first. The result is positive, so it is no error, but the
  // callback is not called.
  if (result == AVERROR(EAGAIN)) return kVideoCodecNoOutput;
  if (result < 0) return result;
  if (frame_->format != AV_PIX_FMT_YUV420P && frame_->format != AV_PIX_FMT_YUVJ420P) {
    av_frame_unref(frame_);  // the format choice above lets no other through
    return kVideoCodecError;
  }
  width_ = frame_->width;
  height_ = frame_->height;
  const size_t bytes = static_cast<size_t>(width_) * height_ * 3 / 2;
  // The buffer grows but is not cut for a smaller picture, so readers must go by width and height,
  // not by its size.
  if (decoded_.buffer.size() < bytes) decoded_.buffer.resize(bytes);
  decoded_.width = width_;
  decoded_.height = height_;
  uint8_t* out = decoded_.buffer.data();
  // libavcodec pads its rows to linesize, while I420Frame has none; copying row by row drops the
  // padding.
  for (int row = 0; row < height_; ++row, out += width_)
    std::memcpy(out, frame_->data[0] + row * frame_->linesize[0], static_cast<size_t>(width_));
  for (int plane = 1; plane <= 2; ++plane)
    for (int row = 0; row < height_ / 2; ++row, out += width_ / 2)
      std::memcpy(out, frame_->data[plane] + row * frame_->linesize[plane],
                  static_cast<size_t>(width_ / 2));
  decoded_.timestamp = image.timeStamp;
  av_frame_unref(frame_);
  // The callback gets the decoder's own picture, which the next Decode() overwrites; whoever needs
  // it longer must copy it.
  callback_->Decoded(decoded_);
  return kVideoCodecOk;
}

}  // namespace tolvanewebrtc
