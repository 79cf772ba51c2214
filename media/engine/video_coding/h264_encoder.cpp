/*
 * Encodes I420 pictures with x264 and passes the result on as RTP payloads. InitEncode() checks
 * and stores the settings and opens x264; Encode() encodes one picture, strips the size prefix
 * from each NAL unit and gives it to the packetizer, whose payloads reach the callback through
 * handOver(). A picture of a new size makes Encode() reopen x264 by itself. All payloads share
 * encodedImage_ and packet_, so a callback must use or copy the bytes before it returns.
 */
#include "media/engine/video_coding/h264_encoder.h"

#include <cstring>

extern "C" {
#include <x264.h>
}

namespace tolvanewebrtc {

using namespace mediaengine;

namespace {

// Level 3.0 in x264's notation, ten times the level number.
constexpr int kH264Level = 30;
constexpr int kH264SliceMaxBytes = 1300;

}  // namespace

H264Encoder::~H264Encoder() { Release(); }

int H264Encoder::RegisterEncodeCompleteCallback(EncodedImageCallback* callback) {
  callback_ = callback;
  return kVideoCodecOk;
}

// Safe to repeat, as encoder_ is nulled. The callback and frameCounter_ survive, so numbering goes
// on after a new InitEncode().
int H264Encoder::Release() {
  if (encoder_) x264_encoder_close(encoder_);
  encoder_ = nullptr;
  encodedImage_.buffer = nullptr;
  encodedImage_.length = 0;
  initialized_ = false;
  return kVideoCodecOk;
}

// Closes the old encoder first, so after a failure encoder_ is null; width_ and height_ change
// only on success.
int H264Encoder::open(int width, int height) {
  if (encoder_) x264_encoder_close(encoder_);
  encoder_ = nullptr;
  x264_param_t param;
  if (x264_param_default_preset(&param, "veryfast", "zerolatency") < 0) return kVideoCodecError;
  param.i_log_level = X264_LOG_NONE;
  param.i_threads = 1;
  param.i_level_idc = kH264Level;
  param.i_width = width;
  param.i_height = height;
  param.i_csp = X264_CSP_I420;
  param.i_fps_num = settings_.maxFramerate;
  param.i_fps_den = 1;
  param.i_slice_max_size = kH264SliceMaxBytes;
  param.b_intra_refresh = 1;  // instead of periodic IDR pictures
  param.b_annexb = 0;         // 4-byte size prefixes instead of start codes
  param.rc.i_rc_method = X264_RC_ABR;
  param.rc.i_bitrate = static_cast<int>(settings_.startBitrate);
  param.rc.i_vbv_max_bitrate = static_cast<int>(settings_.startBitrate);
  // The buffer in kbit equals the peak rate in kbit/s, so it holds one second of output.
  param.rc.i_vbv_buffer_size = static_cast<int>(settings_.startBitrate);
  // Applied after the other parameters because it switches off what baseline lacks, such as CABAC,
  // whatever the preset chose.
  if (x264_param_apply_profile(&param, "baseline") < 0) return kVideoCodecError;
  encoder_ = x264_encoder_open(&param);
  if (!encoder_) return kVideoCodecError;
  ++opens_;
  width_ = width;
  height_ = height;
  return kVideoCodecOk;
}

int H264Encoder::InitEncode(const VideoCodec* settings, int numberOfCores, uint32_t) {
  // A maxBitrate of 0 means no upper limit; otherwise the start rate must not exceed it.
  if (!settings || settings->maxFramerate == 0 ||
      (settings->maxBitrate > 0 && settings->maxBitrate < settings->startBitrate) ||
      settings->width == 0 || settings->height == 0 || numberOfCores < 1)
    return kVideoCodecErrParameter;
  const int released = Release();
  if (released < 0) return released;
  settings_ = *settings;
  if (open(settings_.width, settings_.height) != kVideoCodecOk) return kVideoCodecError;
  // Set after Release(), which clears the buffer pointer.
  encodedImage_.buffer = packet_;
  encodedImage_.size = sizeof packet_;
  encodedImage_.length = 0;
  encodedImage_.completeFrame = false;
  initialized_ = true;
  return kVideoCodecOk;
}

int H264Encoder::SetRates(uint32_t kbit, uint32_t fps) {
  if (!initialized_) return kVideoCodecUninitialized;
  if (fps == 0) return kVideoCodecErrParameter;
  if (settings_.maxBitrate > 0 && kbit > settings_.maxBitrate) kbit = settings_.maxBitrate;
  // maxFramerate is stored in 8 bits: 300 is kept as 255 rather than wrapping to 44. The next
  // open() uses the stored value.
  settings_.maxFramerate = static_cast<uint8_t>(fps > 255 ? 255 : fps);
  if (encoder_) {
    x264_param_t param;
    x264_encoder_parameters(encoder_, &param);
    param.i_fps_num = fps;
    param.i_fps_den = 1;
    param.rc.i_vbv_max_bitrate = static_cast<int>(kbit);
    param.rc.i_vbv_buffer_size = static_cast<int>(kbit);
    if (x264_encoder_reconfig(encoder_, &param) < 0) return kVideoCodecError;
  }
  return kVideoCodecOk;
}

void H264Encoder::handOver(const uint8_t* payload, size_t length, bool marker) {
  // encodedImage_.buffer points at packet_, so a payload lying elsewhere is copied there. Its
  // length must not exceed kH264MaxRtpPayload, the size of packet_.
  if (payload != packet_) std::memcpy(packet_, payload, length);
  encodedImage_.length = length;
  CodecSpecificInfo info;
  info.codecType = kVideoCodecH264;
  info.H264.marker = marker;
  info.H264.pictureId = pictureId_;
  callback_->Encoded(encodedImage_, &info, nullptr);
}

int H264Encoder::Encode(const I420Frame& picture, const CodecSpecificInfo*,
                        const VideoFrameType* frameType) {
  if (!initialized_) return kVideoCodecUninitialized;
  if (picture.buffer.empty()) return kVideoCodecErrParameter;
  if (!callback_) return kVideoCodecUninitialized;
  // A longer buffer is accepted, since a reused one may exceed the picture; a shorter one would
  // let x264 read past its end.
  if (picture.buffer.size() < static_cast<size_t>(picture.width) * picture.height * 3 / 2)
    return kVideoCodecErrParameter;
  bool keyFrame = frameType && *frameType == kKeyFrame;
  if (picture.width != width_ || picture.height != height_) {
    if (open(picture.width, picture.height) != kVideoCodecOk) {
      Release();
      return kVideoCodecError;
    }
    // A new encoder has no earlier picture to predict from, so it has to begin with an IDR
    // picture.
    keyFrame = true;
  }
  x264_picture_t input;
  x264_picture_init(&input);
  input.img.i_csp = X264_CSP_I420;
  input.img.i_plane = 3;
  const size_t lumaBytes = static_cast<size_t>(picture.width) * picture.height;
  auto* base = const_cast<uint8_t*>(picture.buffer.data());  // x264 only reads its input
  input.img.plane[0] = base;
  input.img.plane[1] = base + lumaBytes;
  // For 640x480 the U plane starts at 307200 and the V plane at 307200 + 76800 = 384000.
  input.img.plane[2] = base + lumaBytes + lumaBytes / 4;
  input.img.i_stride[0] = picture.width;
  input.img.i_stride[1] = picture.width / 2;
  input.img.i_stride[2] = picture.width / 2;
  input.i_pts = frameCounter_;
  input.i_type = keyFrame ? X264_TYPE_IDR : X264_TYPE_AUTO;
  // Keeps the id within 15 bits: the first picture gets 1, and counter 32767 gives 0.
  pictureId_ = static_cast<uint16_t>((frameCounter_ + 1) % 32768);

  x264_nal_t* nals = nullptr;
  int nalCount = 0;
  x264_picture_t output;
  const int bytes = x264_encoder_encode(encoder_, &nals, &nalCount, &input, &output);
  // frameCounter_ is not raised here, so the next picture reuses this timestamp and picture id.
  if (bytes < 0) return kVideoCodecOk;  // the frame is lost, the call goes on
  encodedImage_.encodedWidth = static_cast<uint32_t>(picture.width);
  encodedImage_.encodedHeight = static_cast<uint32_t>(picture.height);
  encodedImage_.timeStamp = picture.timestamp;
  // Taken from what x264 produced, not from what the caller asked for.
  encodedImage_.frameType = output.b_keyframe ? kKeyFrame : kDeltaFrame;
  for (int i = 0; i < nalCount; ++i) {
    // Nothing follows the 4-byte size prefix, so there is no NAL unit to send.
    if (nals[i].i_payload <= 4) continue;
    const bool last = i + 1 == nalCount;
    const auto size = static_cast<size_t>(nals[i].i_payload - 4);
    // Must be set before packetize(), since handOver() passes on this same encodedImage_.
    encodedImage_.completeFrame = last;
    packetizer_.packetize(nals[i].p_payload + 4, size, last,
                          [this](const uint8_t* payload, size_t length, bool marker) {
                            handOver(payload, length, marker);
                          });
  }
  ++frameCounter_;
  return kVideoCodecOk;
}

}  // namespace tolvanewebrtc
