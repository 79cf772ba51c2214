/*
 * Lays out a packed I420 picture in one buffer and fills it from a bi-planar image, which libyuv
 * splits and rotates in one pass. resizePicture has to run first, because the copy writes through
 * the plane pointers set there.
 */
#include "media/engine/platform_modules/biplanar_to_i420.h"

#include <libyuv/rotate.h>

#include <utility>

namespace mediaengine {

void resizePicture(MSPicture& picture, int w, int h) {
  const size_t lumaSize = static_cast<size_t>(w) * h;
  picture.buffer.assign(lumaSize * 3 / 2, 0);
  picture.w = w;
  picture.h = h;
  picture.planes[0] = picture.buffer.data();
  picture.planes[1] = picture.planes[0] + lumaSize;
  picture.planes[2] = picture.planes[1] + lumaSize / 4;
  picture.planes[3] = nullptr;
}

void copy_biplanar_to_i420_with_rotation(MSPicture& picture, const uint8_t* luma,
                                         const uint8_t* chroma, int rotation, int w, int h,
                                         int lumaRowBytes, int chromaRowBytes, bool uFirst) {
  picture.strides[0] = w;
  picture.strides[1] = picture.strides[2] = w / 2;
  picture.strides[3] = 0;
  // With V first in the source, the exchange sends V to the end of the buffer, so the bytes still
  // lie in Y, U, V order.
  if (!uFirst) std::swap(picture.planes[1], picture.planes[2]);
  libyuv::RotationMode mode = libyuv::kRotate0;
  int sourceWidth = w, sourceHeight = h;
  if (rotation % 180 == 0) {
    if (rotation % 360 != 0) mode = libyuv::kRotate180;
  } else {
    // w and h are the turned size: a 480 × 640 picture at 90 reads 640 × 480 source pixels.
    mode = rotation == 90 ? libyuv::kRotate90 : libyuv::kRotate270;
    std::swap(sourceWidth, sourceHeight);
  }
  libyuv::NV12ToI420Rotate(luma, lumaRowBytes, chroma, chromaRowBytes, picture.planes[0],
                           picture.strides[0], picture.planes[1], picture.strides[1],
                           picture.planes[2], picture.strides[2], sourceWidth, sourceHeight, mode);
}

}  // namespace mediaengine
