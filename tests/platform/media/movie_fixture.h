#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ui {
class Image;
}

// Real movie files for tests of what exports or shows movies, made with FFmpeg's libraries.
namespace testmovie {

// The colours of the test picture's quarters, from the top left: red, green, blue, white.
struct Rgb {
  int r, g, b;
};
inline constexpr Rgb kTopLeft{255, 0, 0};
inline constexpr Rgb kTopRight{0, 255, 0};
inline constexpr Rgb kBottomLeft{0, 0, 255};
inline constexpr Rgb kBottomRight{255, 255, 255};

struct MovieOptions {
  int width = 1280;
  int height = 720;
  int frames = 3;  // at 25 a second
  bool withSound = false;  // 0.2 s of a 440 Hz tone, AAC
  bool quarterTurn = false;  // a display matrix that shows the picture turned a quarter clockwise
  // The shape of a stored pixel as shown, width to height, in the container and the stream.
  int pixelAspectWidth = 1;
  int pixelAspectHeight = 1;
};

// An MPEG-4 movie of H.264 frames (4:4:4 when a side is odd) showing the four coloured quarters;
// false when it could not be written.
bool writeMovie(const std::string& path, const MovieOptions& options = {});
// An MPEG-4 file of sound alone.
bool writeSoundOnly(const std::string& path);

// What a movie file holds, as FFmpeg reads it.
struct MovieInfo {
  int width = 0;
  int height = 0;
  // The stored pixel's shape as shown, width to height; 1:1 when the file does not say.
  int pixelAspectWidth = 1;
  int pixelAspectHeight = 1;
  std::string videoCodec;  // "" without video
  std::string audioCodec;  // "" without sound
  bool firstFrameDecodes = false;
};
std::optional<MovieInfo> probe(const std::string& path);

// Whether the picture's colour at (x, y) is `expected`, give or take what the encodings change.
bool showsColour(const ui::Image& image, int x, int y, Rgb expected);

}  // namespace testmovie
