#pragma once

#include <cstdint>
#include <vector>

// The three-plane I420 picture the capture view hands to the engine, and the conversion from
// the camera's bi-planar 4:2:0 layout into it.
namespace mediaengine {

struct MSVideoSize {
  int width = 0;
  int height = 0;
};

struct MSPicture {
  std::vector<uint8_t> buffer;  // all planes in one allocation
  int w = 0, h = 0;
  uint8_t* planes[4] = {};      // Y, U, V, none
  int strides[4] = {};          // Y, U, V, 0
};

// Sizes the picture for w × h (tightly packed planes, Y then U then V).
void resizePicture(MSPicture& picture, int w, int h);

// Copies the top-left w × h region (for rotations 0 and 180; h × w source pixels for 90 and
// 270) of a bi-planar picture into the picture's planes, turned by the rotation (clockwise for
// 90). With uFirst false the picture's U and V planes are exchanged first (and stay so). The
// caller makes sure the source planes hold the region read.
void copy_biplanar_to_i420_with_rotation(MSPicture& picture, const uint8_t* luma,
                                         const uint8_t* chroma, int rotation, int w, int h,
                                         int lumaRowBytes, int chromaRowBytes, bool uFirst);

}  // namespace mediaengine
