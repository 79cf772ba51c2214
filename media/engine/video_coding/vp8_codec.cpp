/*
 * Turns I420 pictures into VP8 frames and back through libvpx, handing each result to the
 * registered callback before the call returns. Encode and Decode refuse to run until the matching
 * Init call has succeeded and a callback is set. Each class keeps its libvpx context in a private
 * struct whose open flag tells whether there is a context to destroy, so Release may be called
 * repeatedly. Output sits in a member buffer that the next call reuses.
 */
#include "media/engine/video_coding/vp8_codec.h"

#include <cstring>

#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <vpx/vpx_encoder.h>

#include "media/engine/video_coding/video_size_limit.h"

namespace mediaengine {

// The config is kept after opening so that SetRates can change the bit rate alone and hand the
// rest back unchanged. Width and height are those the codec was opened with; Encode compares each
// picture against them.
struct Vp8Encoder::Libvpx {
  vpx_codec_ctx_t codec{};
  vpx_codec_enc_cfg_t config{};
  vpx_image_t image{};
  bool open = false;
  int width = 0, height = 0;
};

Vp8Encoder::Vp8Encoder() : vpx_(std::make_unique<Libvpx>()) {}
Vp8Encoder::~Vp8Encoder() { Release(); }

int Vp8Encoder::RegisterEncodeCompleteCallback(EncodedImageCallback* callback) {
  callback_ = callback;
  return kVideoCodecOk;
}

// Leaves the callback, picture id and pts as they are, so an encoder initialized again carries on
// their numbering.
int Vp8Encoder::Release() {
  if (vpx_->open) vpx_codec_destroy(&vpx_->codec);
  vpx_->open = false;
  initialized_ = false;
  return kVideoCodecOk;
}

// Replaces any current context with one for this size; InitEncode and a size change in Encode both
// come here. On failure the open flag stays false.
int Vp8Encoder::open(int width, int height) {
  if (vpx_->open) vpx_codec_destroy(&vpx_->codec);
  vpx_->open = false;
  vpx_codec_enc_cfg_t& config = vpx_->config;
  if (vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
    return kVideoCodecError;
  config.g_w = static_cast<unsigned>(width);
  config.g_h = static_cast<unsigned>(height);
  config.g_threads = 1;
  // Without lookahead a picture's data comes out of the same Encode call, which stamps it with
  // that picture's timestamp.
  config.g_lag_in_frames = 0;
  // Pts count in 90 kHz ticks; the step in Encode depends on this.
  config.g_timebase.num = 1;
  config.g_timebase.den = 90000;
  config.g_error_resilient = VPX_ERROR_RESILIENT_DEFAULT;
  config.rc_end_usage = VPX_CBR;
  config.rc_target_bitrate = settings_.startBitrate;
  config.rc_min_quantizer = 2;
  config.rc_max_quantizer = 56;
  config.kf_mode = VPX_KF_AUTO;
  config.kf_max_dist = 3000;
  if (vpx_codec_enc_init(&vpx_->codec, vpx_codec_vp8_cx(), &config, 0) != VPX_CODEC_OK)
    return kVideoCodecError;
  // Set only after a successful init, so that Release never destroys a context that was not
  // created.
  vpx_->open = true;
  vpx_codec_control(&vpx_->codec, VP8E_SET_CPUUSED, -6);
  vpx_codec_control(&vpx_->codec, VP8E_SET_NOISE_SENSITIVITY, 0);
  vpx_->width = width;
  vpx_->height = height;
  return kVideoCodecOk;
}

// Releases first, so a failed start leaves the encoder uninitialized and Encode refuses pictures.
// The core count is only checked: the codec runs on one thread.
int Vp8Encoder::InitEncode(const VideoCodec* settings, int numberOfCores, uint32_t) {
  if (!settings || settings->maxFramerate == 0 || settings->width == 0 || settings->height == 0 ||
      numberOfCores < 1)
    return kVideoCodecErrParameter;
  Release();
  settings_ = *settings;
  if (open(settings_.width, settings_.height) != kVideoCodecOk) return kVideoCodecError;
  initialized_ = true;
  return kVideoCodecOk;
}

int Vp8Encoder::SetRates(uint32_t kbit, uint32_t frameRate) {
  if (!initialized_) return kVideoCodecUninitialized;
  if (frameRate == 0) return kVideoCodecErrParameter;
  // A maxBitrate of 0 means no cap; with a cap of 500, a request for 800 becomes 500.
  if (settings_.maxBitrate > 0 && kbit > settings_.maxBitrate) kbit = settings_.maxBitrate;
  vpx_->config.rc_target_bitrate = kbit;
  return vpx_codec_enc_config_set(&vpx_->codec, &vpx_->config) == VPX_CODEC_OK ? kVideoCodecOk
                                                                                : kVideoCodecError;
}

int Vp8Encoder::Encode(const I420Frame& picture, const CodecSpecificInfo*,
                       const VideoFrameType* frameType) {
  if (!initialized_ || !callback_) return kVideoCodecUninitialized;
  // I420 takes one and a half bytes per pixel: 640x480 needs 460800.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.buffer.size() < static_cast<size_t>(picture.width) * picture.height * 3 / 2)
    return kVideoCodecErrParameter;
  bool key = frameType && *frameType == kKeyFrame;
  // A new picture size gets a new codec context, and its first frame must be a key frame because
  // it has no reference to build on.
  if (picture.width != vpx_->width || picture.height != vpx_->height) {
    if (open(picture.width, picture.height) != kVideoCodecOk) {
      Release();
      return kVideoCodecError;
    }
    key = true;
  }
  // Wraps the caller's pixels without copying them; alignment 1 says that the rows are packed with
  // no padding.
  vpx_image_t* image = vpx_img_wrap(&vpx_->image, VPX_IMG_FMT_I420,
                                    static_cast<unsigned>(picture.width),
                                    static_cast<unsigned>(picture.height), 1,
                                    const_cast<uint8_t*>(picture.buffer.data()));
  if (!image) return kVideoCodecError;
  const vpx_codec_pts_t pts = pts_;
  // The pts come from a counter rather than the picture's timestamp, since libvpx needs them to
  // grow strictly. At 30 frames per second the step is 3000.
  pts_ += 90000 / (settings_.maxFramerate ? settings_.maxFramerate : 15);
  if (vpx_codec_encode(&vpx_->codec, image, pts, 1, key ? VPX_EFLAG_FORCE_KF : 0,
                       VPX_DL_REALTIME) != VPX_CODEC_OK)
    return kVideoCodecError;
  frame_.clear();
  bool isKey = false;
  vpx_codec_iter_t iter = nullptr;
  while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&vpx_->codec, &iter)) {
    if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
    const auto* bytes = static_cast<const uint8_t*>(packet->data.frame.buf);
    frame_.insert(frame_.end(), bytes, bytes + packet->data.frame.sz);
    isKey = isKey || (packet->data.frame.flags & VPX_FRAME_IS_KEY);
  }
  // No output for a picture is not an error; the callback is skipped and no picture id is used up.
  if (frame_.empty()) return kVideoCodecOk;
  // Picture ids have 15 bits: 32767 is followed by 0.
  pictureId_ = static_cast<uint16_t>((pictureId_ + 1) & 0x7FFF);
  EncodedImage encoded;
  encoded.encodedWidth = static_cast<uint32_t>(picture.width);
  encoded.encodedHeight = static_cast<uint32_t>(picture.height);
  encoded.timeStamp = picture.timestamp;
  encoded.frameType = isKey ? kKeyFrame : kDeltaFrame;
  // Points into frame_, which the next Encode clears, so a receiver that needs the bytes later
  // must copy them.
  encoded.buffer = frame_.data();
  encoded.length = frame_.size();
  encoded.size = frame_.size();
  encoded.completeFrame = true;
  CodecSpecificInfo info;
  info.codecType = kVideoCodecVP8;
  info.VP8.pictureId = pictureId_;
  info.VP8.keyFrame = isKey;
  callback_->Encoded(encoded, &info, nullptr);
  return kVideoCodecOk;
}

struct Vp8Decoder::Libvpx {
  vpx_codec_ctx_t codec{};
  bool open = false;
};

Vp8Decoder::Vp8Decoder() : vpx_(std::make_unique<Libvpx>()) {}
Vp8Decoder::~Vp8Decoder() { Release(); }

int Vp8Decoder::RegisterDecodeCompleteCallback(DecodedImageCallback* callback) {
  callback_ = callback;
  return kVideoCodecOk;
}

int Vp8Decoder::Release() {
  if (vpx_->open) vpx_codec_destroy(&vpx_->codec);
  vpx_->open = false;
  initialized_ = false;
  return kVideoCodecOk;
}

// The negotiated size is stored only as a limit for Decode; libvpx takes the real size from the
// stream.
int Vp8Decoder::InitDecode(const VideoCodec* settings, int) {
  if (!settings) return kVideoCodecErrParameter;
  Release();
  vpx_codec_dec_cfg_t config{};
  config.threads = 1;
  if (vpx_codec_dec_init(&vpx_->codec, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
    return kVideoCodecError;
  vpx_->open = true;
  initialized_ = true;
  negotiatedWidth_ = settings->width;
  negotiatedHeight_ = settings->height;
  return kVideoCodecOk;
}

int Vp8Decoder::Decode(const EncodedImage& image, bool, const RTPFragmentationHeader*,
                       const CodecSpecificInfo*, int64_t) {
  if (!image.buffer || image.length == 0) return kVideoCodecErrParameter;
  if (!initialized_ || !callback_) return kVideoCodecUninitialized;
  int width = 0, height = 0;
  // Must come before vpx_codec_decode. Delta frames carry no size and pass straight on. With
  // 640x480 negotiated, a 1920x1080 key frame still passes under the general limit, while
  // 2048x1152 is refused for its width.
  if (vp8KeyFrameSize(image.buffer, image.length, width, height) &&
      !videoSizeAllowed(width, height, negotiatedWidth_, negotiatedHeight_))
    return kVideoCodecErrParameter;
  if (vpx_codec_decode(&vpx_->codec, image.buffer, static_cast<unsigned>(image.length), nullptr,
                       0) != VPX_CODEC_OK)
    return kVideoCodecError;
  vpx_codec_iter_t iter = nullptr;
  vpx_image_t* picture = vpx_codec_get_frame(&vpx_->codec, &iter);
  // A frame can decode without giving a picture to show.
  if (!picture) return kVideoCodecNoOutput;
  width = static_cast<int>(picture->d_w);
  height = static_cast<int>(picture->d_h);
  decoded_.allocate(width, height);
  uint8_t* out = decoded_.buffer.data();
  // The decoder's rows are stride bytes apart, often more than the width, so they are copied
  // singly into the packed output: first Y, then U and V at half size each way.
  for (int row = 0; row < height; ++row, out += width)
    std::memcpy(out, picture->planes[0] + row * picture->stride[0], static_cast<size_t>(width));
  for (int plane = 1; plane <= 2; ++plane)
    for (int row = 0; row < height / 2; ++row, out += width / 2)
      std::memcpy(out, picture->planes[plane] + row * picture->stride[plane],
                  static_cast<size_t>(width / 2));
  decoded_.timestamp = image.timeStamp;
  callback_->Decoded(decoded_);
  return kVideoCodecOk;
}

}  // namespace mediaengine
