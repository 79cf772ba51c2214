#include "media/engine/video_coding/video_size_limit.h"

#include <vector>

#include "media/engine/video_coding/h264_sps.h"

namespace mediaengine {
namespace {

constexpr uint8_t kH264NalSps = 7;

// The bytes of one NAL unit after its header byte, up to the next start code, with the
// emulation prevention bytes taken out. Scaling lists can put the size fields far in.
std::vector<uint8_t> spsPayload(const uint8_t* nal, size_t length) {
  std::vector<uint8_t> rbsp;
  int zeros = 0;
  for (size_t i = 1; i < length; ++i) {
    if (zeros >= 2 && nal[i] == 3) {
      zeros = 0;
      continue;
    }
    if (zeros >= 2 && nal[i] == 1) break;  // the next unit's start code
    zeros = nal[i] == 0 ? zeros + 1 : 0;
    rbsp.push_back(nal[i]);
  }
  return rbsp;
}

}  // namespace

bool videoSizeAllowed(int width, int height, int negotiatedWidth, int negotiatedHeight) {
  if (width <= 0 || height <= 0) return false;
  if (width <= negotiatedWidth && height <= negotiatedHeight) return true;
  return width <= kMaxVideoSide && height <= kMaxVideoSide &&
         static_cast<int64_t>(width) * height <= kMaxVideoPixels;
}

bool vp8KeyFrameSize(const uint8_t* frame, size_t length, int& width, int& height) {
  // Frame tag (3 bytes, bit 0 clear on a key frame), start code 9d 01 2a, then width and height
  // as 14 bits each behind 2 scaling bits, little-endian.
  if (!frame || length < 10 || (frame[0] & 1) != 0) return false;
  if (frame[3] != 0x9d || frame[4] != 0x01 || frame[5] != 0x2a) return false;
  width = (frame[6] | (frame[7] << 8)) & 0x3FFF;
  height = (frame[8] | (frame[9] << 8)) & 0x3FFF;
  return true;
}

bool h264StreamSizeAllowed(const uint8_t* stream, size_t length, int negotiatedWidth,
                           int negotiatedHeight) {
  if (!stream) return true;
  for (size_t at = 0; at + 3 < length; ++at) {
    if (stream[at] != 0 || stream[at + 1] != 0 || stream[at + 2] != 1) continue;
    const uint8_t* nal = stream + at + 3;
    if ((nal[0] & 0x1F) != kH264NalSps) continue;
    const std::vector<uint8_t> rbsp = spsPayload(nal, length - at - 3);
    const tolvanewebrtc::H264SpsSize size = tolvanewebrtc::parseH264SpsSize(rbsp.data(), rbsp.size());
    if (!size.valid ||
        !videoSizeAllowed(size.width, size.frameHeight(), negotiatedWidth, negotiatedHeight))
      return false;
  }
  return true;
}

}  // namespace mediaengine
