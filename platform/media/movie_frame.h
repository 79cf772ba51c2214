#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace media {

// A picture taken from a movie: 8-bit RGBA, not premultiplied, rows top to bottom.
struct MovieFrame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// The phone's image generator over a movie's first video stream: the picture shown around a
// moment, turned upright by the stream's display rotation and fitted into a box. Any thread.
class MovieFrameGrabber {
 public:
  // The frame at `seconds` as the generator takes it by default, without a precise time: the
  // first one that decodes from the last key frame at or before that moment (so the first
  // frame of a movie with a single key frame), turned upright and scaled down, aspect kept,
  // to fit `maxWidth` × `maxHeight` (never enlarged). None when the file has no video that
  // decodes.
  static std::optional<MovieFrame> copyFrame(const std::string& path, double seconds, int maxWidth, int maxHeight);
};

}  // namespace media
