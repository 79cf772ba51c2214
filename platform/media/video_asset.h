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

  // The movie exporter: writes the movie at `source` to `destination`. This platform's exporter
  // copies the file through as it is (no re-encoding, whatever size was asked for). False,
  // writing nothing, when the source is no MP4/QuickTime file with a video track; false when
  // the file cannot be written.
  static bool exportMovie(const std::string& source, const std::string& destination);
};

}  // namespace media
