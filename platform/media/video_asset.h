#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace media {

// The first video track of an MP4/QuickTime file as its track header gives it: the display
// matrix's rotation part and the natural size (16.16 fixed point, as numbers).
struct VideoTrack {
  double a = 1, b = 0, c = 0, d = 1;
  double naturalWidth = 0;
  double naturalHeight = 0;
};

class VideoAsset {
 public:
  // The file's first video track; none when the file is missing, no MP4 or has no video track.
  static std::optional<VideoTrack> firstVideoTrack(const std::string& path);
  // The same, from the file's bytes.
  static std::optional<VideoTrack> firstVideoTrackOf(std::string_view bytes);
};

}  // namespace media
