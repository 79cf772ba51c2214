#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvanewebrtc {

// The picture size a sequence parameter set announces, in macroblock units times 16.
struct H264SpsSize {
  int width = 0;
  int height = 0;
  bool frameMbsOnly = true;  // false: the height counts field pairs, so a frame is twice as high
  int frameHeight() const { return frameMbsOnly ? height : 2 * height; }
};
// rbsp: the bytes after the NAL header byte. Bits past the end read as 0.
H264SpsSize parseH264SpsSize(const uint8_t* rbsp, size_t length);

}  // namespace tolvanewebrtc
