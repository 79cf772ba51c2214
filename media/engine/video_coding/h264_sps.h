#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvanewebrtc {

// The picture size a sequence parameter set announces, in macroblock units times 16.
struct H264SpsSize {
  int width = 0;
  int height = 0;
  bool frameMbsOnly = true;  // false: the height counts field pairs, so a frame is twice as high
  // False when a field before the size lies outside what the standard allows: the size read
  // behind it means nothing, and a decoder refuses the set.
  bool valid = true;
  int frameHeight() const { return frameMbsOnly ? height : 2 * height; }
};
// rbsp: the bytes after the NAL header byte. Bits past the end read as 0. Reads every field
// before the size, the chroma format, bit depths and scaling lists of the high profiles
// included, so that the size is the one a decoder reads.
H264SpsSize parseH264SpsSize(const uint8_t* rbsp, size_t length);

// Whether sets of this profile carry the chroma format, bit depths and scaling lists.
bool h264ProfileHasChromaInfo(uint32_t profileIdc);

}  // namespace tolvanewebrtc
