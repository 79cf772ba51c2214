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
  uint32_t ue() {
    int zeros = 0;
    while (zeros < 32 && bit() == 0) ++zeros;
    if (zeros == 0) return 0;
    const uint64_t value = (uint64_t{1} << zeros) - 1 + u(zeros);
    return static_cast<uint32_t>(value);
  }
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

}  // namespace

H264SpsSize parseH264SpsSize(const uint8_t* rbsp, size_t length) {
  SpsBitReader r(rbsp, length);
  const uint32_t profile = r.u(8);
  r.u(6);  // constraint flags
  r.u(2);
  r.u(8);  // level
  r.ue();  // seq_parameter_set_id
  if (profile == 100 || profile == 110 || profile == 122 || profile == 144) {
    if (r.ue() == 3) r.u(1);
    r.ue();
    r.ue();
    r.u(1);
    if (r.u(1))
      for (int i = 0; i < 8; ++i) r.u(1);
  }
  r.ue();  // log2_max_frame_num_minus4
  const uint32_t pocType = r.ue();
  if (pocType == 0) {
    r.ue();
  } else if (pocType == 1) {
    r.u(1);
    r.se();
    r.se();
    const uint32_t cycle = r.ue();
    for (uint32_t i = 0; i < cycle && i < 256; ++i) r.se();
  }
  r.ue();  // max_num_ref_frames
  r.u(1);
  const uint32_t widthMbs = r.ue() + 1;
  const uint32_t heightMapUnits = r.ue() + 1;
  H264SpsSize size;
  size.width = static_cast<int>(widthMbs > 8192 ? 8192 * 16 : widthMbs * 16);
  size.height = static_cast<int>(heightMapUnits > 8192 ? 8192 * 16 : heightMapUnits * 16);
  size.frameMbsOnly = r.u(1) != 0;
  return size;
}

}  // namespace tolvanewebrtc
