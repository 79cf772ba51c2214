#pragma once

#include <cstddef>
#include <cstdint>

// The largest pictures the receiving decoders take. A key frame announcing more is refused
// before the decoder allocates for it: one forged 66-byte VP8 key frame would otherwise cost
// seconds and hundreds of MB. Full HD either way up is taken, and anything up to the size the
// call negotiated.
namespace mediaengine {

constexpr int kMaxVideoSide = 1920;
constexpr int kMaxVideoPixels = 1920 * 1088;

bool videoSizeAllowed(int width, int height, int negotiatedWidth, int negotiatedHeight);
// The size a VP8 key frame announces; false for a delta frame or a frame cut short.
bool vp8KeyFrameSize(const uint8_t* frame, size_t length, int& width, int& height);
// Whether every sequence parameter set in a byte stream (NAL units behind start codes)
// announces an allowed size; a set whose fields cannot be read as the standard allows counts
// as not allowed.
bool h264StreamSizeAllowed(const uint8_t* stream, size_t length, int negotiatedWidth,
                           int negotiatedHeight);

}  // namespace mediaengine
