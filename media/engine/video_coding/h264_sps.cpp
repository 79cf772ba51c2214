/*
 * Reads a sequence parameter set bit by bit as far as the picture size. Most fields have variable
 * length, so parseH264SpsSize() must read every one before the size in order, even those it throws
 * away; one skipped field would shift everything behind it. An out-of-range field clears valid,
 * but parsing runs on, because reads past the end give zeros and the loops are bounded.
 */
#include "media/engine/video_coding/h264_sps.h"

namespace tolvanewebrtc {
namespace {

class SpsBitReader {
 public:
  SpsBitReader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}
  uint32_t u(int bits) {
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i) value = (value << 1) | bit();
    return value;
  }
  // Unsigned Exp-Golomb code: n zeros, a one, then n more bits. For 00101 there are 2 zeros and
  // the last bits are 1, so the value is 4 - 1 + 1 = 4. The stop at 32 zeros ends the loop when
  // the data runs out.
  uint32_t ue() {
    int zeros = 0;
    while (zeros < 32 && bit() == 0) ++zeros;
    if (zeros == 0) return 0;
    const uint64_t value = (uint64_t{1} << zeros) - 1 + u(zeros);
    return static_cast<uint32_t>(value);
  }
  // Maps the codes 1, 2, 3, 4 to 1, -1, 2, -2.
  int32_t se() {
    const uint32_t k = ue();
    return (k & 1) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
  }

 private:
  uint32_t bit() {
    const size_t byte = position_ / 8;
    const uint32_t value = byte < length_ ? (bytes_[byte] >> (7 - position_ % 8)) & 1 : 0;
    ++position_;
    return value;
  }
  const uint8_t* bytes_;
  size_t length_;
  size_t position_ = 0;
};

// Reads one scaling list; only its length in bits matters here.
bool skipScalingList(SpsBitReader& r, int size) {
  int last = 8, next = 8;
  for (int j = 0; j < size; ++j) {
    // Once next is 0 the rest of the list repeats last and has no bits. A first delta of -8 gives
    // (8 - 8 + 256) % 256 = 0, so one code is the whole list.
    if (next != 0) {
      const int32_t delta = r.se();
      if (delta < -128 || delta > 127) return false;
      next = (last + delta + 256) % 256;
    }
    if (next != 0) last = next;
  }
  return true;
}

int clampedSide(uint32_t units) {
  // Limits the units before multiplying so that the result fits an int: 80 gives 1280, anything
  // above 8192 gives 131072.
  return static_cast<int>(units > 8192 ? 8192 * 16 : units * 16);
}

}  // namespace

bool h264ProfileHasChromaInfo(uint32_t profileIdc) {
  switch (profileIdc) {
    case 100: case 110: case 122: case 244: case 44:   // high, high 10, 4:2:2, 4:4:4, CAVLC 4:4:4
    case 83: case 86:                                  // scalable
    case 118: case 128: case 138: case 139: case 134:  // multiview, depth
    case 135: case 144:                                // MFC, the old high 4:4:4
      return true;
    default:
      return false;
  }
}

H264SpsSize parseH264SpsSize(const uint8_t* rbsp, size_t length) {
  SpsBitReader r(rbsp, length);
  H264SpsSize size;
  const uint32_t profile = r.u(8);
  r.u(6);  // constraint flags
  r.u(2);
  r.u(8);  // level
  if (r.ue() > 31) size.valid = false;  // seq_parameter_set_id
  if (h264ProfileHasChromaInfo(profile)) {
    const uint32_t chromaFormat = r.ue();
    if (chromaFormat > 3) size.valid = false;
    if (chromaFormat == 3) r.u(1);  // separate_colour_plane_flag
    // Declarators are evaluated from left to right, so luma is read before chroma, as the stream
    // has them.
    const uint32_t lumaDepth = r.ue(), chromaDepth = r.ue();  // less 8
    if (lumaDepth > 6 || chromaDepth > 6) size.valid = false;
    r.u(1);  // qpprime_y_zero_transform_bypass_flag
    if (r.u(1)) {  // seq_scaling_matrix_present_flag
      const int lists = chromaFormat == 3 ? 12 : 8;
      // The first 6 lists are for 4x4 blocks with 16 entries, the rest for 8x8 blocks with 64.
      for (int i = 0; i < lists; ++i)
        if (r.u(1) && !skipScalingList(r, i < 6 ? 16 : 64)) size.valid = false;
    }
  }
  if (r.ue() > 12) size.valid = false;  // log2_max_frame_num_minus4
  const uint32_t pocType = r.ue();
  if (pocType == 0) {
    if (r.ue() > 12) size.valid = false;
  } else if (pocType == 1) {
    r.u(1);
    r.se();
    r.se();
    const uint32_t cycle = r.ue();
    if (cycle > 255) size.valid = false;
    // The second bound keeps a corrupt count from looping billions of times.
    for (uint32_t i = 0; i < cycle && i < 256; ++i) r.se();
  } else if (pocType > 2) {
    size.valid = false;
  }
  r.ue();  // max_num_ref_frames
  r.u(1);
  // The stream holds the size in macroblocks less one: 39 gives 40 * 16 = 640. Cropping comes
  // later and is not read, so a height of 1080 shows as 1088.
  size.width = clampedSide(r.ue() + 1);
  size.height = clampedSide(r.ue() + 1);
  size.frameMbsOnly = r.u(1) != 0;
  return size;
}

}  // namespace tolvanewebrtc
