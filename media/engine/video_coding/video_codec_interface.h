/*
 * Defines the data and the abstract classes through which codecs and their callers meet. A caller
 * registers a callback and initializes the codec, then passes pictures to Encode() or encoded data
 * to Decode(); the output arrives through the callback, while the return value tells only how the
 * call went. Images cross this seam by reference, and an EncodedImage merely points at its bytes,
 * so their lifetime is up to the side that supplies them.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/engine/interface/engine_types.h"

// The video coding module's codec seam: encoders hand encoded payloads to an encode-complete
// callback, decoders hand I420 pictures to a decode-complete callback.
namespace mediaengine {

// Negative results are errors. Test for values below 0 rather than for anything but 0, since
// kVideoCodecNoOutput is positive and means that a decoder has no picture yet.
constexpr int kVideoCodecOk = 0;
constexpr int kVideoCodecNoOutput = 1;
constexpr int kVideoCodecError = -1;
constexpr int kVideoCodecMemory = -3;
constexpr int kVideoCodecErrParameter = -4;
constexpr int kVideoCodecUninitialized = -7;

enum VideoFrameType : int { kEmptyFrame = 0, kKeyFrame = 3, kDeltaFrame = 4 };

// A picture in I420: Y, then U, then V, rows without padding.
struct I420Frame {
  int width = 0;
  int height = 0;
  uint32_t timestamp = 0;  // RTP, 90 kHz
  // May hold more bytes than the picture needs when a decoder reuses it, so work out the length
  // from width and height.
  std::vector<uint8_t> buffer;

  // Zeroes the whole picture and drops its former content. For 352x288 it holds 101376 Y bytes and
  // 25344 each for U and V, 152064 in all.
  void allocate(int w, int h) {
    width = w;
    height = h;
    buffer.assign(static_cast<size_t>(w) * h * 3 / 2, 0);
  }
  uint8_t* y() { return buffer.data(); }
  uint8_t* u() { return buffer.data() + static_cast<size_t>(width) * height; }
  // The plane positions are computed from width and height, so both must match the buffer before
  // u() or v() is used.
  uint8_t* v() { return u() + static_cast<size_t>(width) * height / 4; }
  const uint8_t* y() const { return buffer.data(); }
};

struct EncodedImage {
  uint32_t encodedWidth = 0;
  uint32_t encodedHeight = 0;
  uint32_t timeStamp = 0;
  VideoFrameType frameType = kDeltaFrame;
  // Not owned: copying an EncodedImage copies the pointer, not the bytes.
  uint8_t* buffer = nullptr;
  // The bytes in use, while size is the capacity of the buffer.
  size_t length = 0;
  size_t size = 0;
  bool completeFrame = false;
};

struct CodecSpecificInfoH264 {
  bool marker = false;
  uint16_t pictureId = 0;
};
struct CodecSpecificInfoVP8 {
  uint16_t pictureId = 0;
  bool keyFrame = false;
};
// codecType tells which of the two parts counts; both are present, as this is no union.
struct CodecSpecificInfo {
  VideoCodecType codecType = kVideoCodecUnknown;
  CodecSpecificInfoH264 H264;
  CodecSpecificInfoVP8 VP8;
};

struct RTPFragmentationHeader {};

class EncodedImageCallback {
 public:
  virtual ~EncodedImageCallback() = default;
  // May come several times per picture: H264Encoder calls it once for each RTP payload and passes
  // null as fragmentation.
  virtual int Encoded(const EncodedImage& image, const CodecSpecificInfo* info,
                      const RTPFragmentationHeader* fragmentation) = 0;
};

class DecodedImageCallback {
 public:
  virtual ~DecodedImageCallback() = default;
  // The picture is not const, so the receiver may change it, but it still belongs to the decoder.
  virtual int Decoded(I420Frame& picture) = 0;
};

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  virtual int InitEncode(const VideoCodec* settings, int numberOfCores, uint32_t maxPayloadSize) = 0;
  // A null frameType leaves the choice to the encoder; H264Encoder reads just the first entry and
  // asks for an IDR picture on kKeyFrame.
  virtual int Encode(const I420Frame& picture, const CodecSpecificInfo* info,
                     const VideoFrameType* frameType) = 0;
  virtual int RegisterEncodeCompleteCallback(EncodedImageCallback* callback) = 0;
  virtual int Release() = 0;
  virtual int SetChannelParameters(uint32_t packetLoss, int rtt) = 0;
  virtual int SetRates(uint32_t newBitRateKbit, uint32_t frameRate) = 0;
  virtual int SetPeriodicKeyFrames(bool enable) = 0;
  virtual int CodecConfigParameters(uint8_t* buffer, int size) = 0;
};

class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;
  virtual int InitDecode(const VideoCodec* settings, int numberOfCores) = 0;
  virtual int Decode(const EncodedImage& image, bool missingFrames,
                     const RTPFragmentationHeader* fragmentation, const CodecSpecificInfo* info,
                     int64_t renderTimeMs) = 0;
  virtual int RegisterDecodeCompleteCallback(DecodedImageCallback* callback) = 0;
  virtual int Release() = 0;
  virtual int Reset() = 0;
  virtual int SetCodecConfigParameters(const uint8_t* buffer, int size) = 0;
  // May return null, as H264Decoder does, so check the result before using it.
  virtual VideoDecoder* Copy() = 0;
};

}  // namespace mediaengine
