#pragma once

#include <cstdint>

#include "media/engine/video_coding/video_codec_interface.h"

// Test pictures that carry their own number: 16 black or white 16×16 blocks along the top
// (readable after lossy compression) over a moving smooth pattern.
namespace mediaengine {

void drawTestFrame(uint32_t number, int width, int height, I420Frame& frame);
// The number the blocks carry, or -1 when the picture is too small.
int64_t readTestFrameNumber(const I420Frame& frame);
// Peak signal-to-noise ratio of the Y planes in dB (same size required; 99 when identical).
double yPsnr(const I420Frame& a, const I420Frame& b);

}  // namespace mediaengine
