#pragma once

#include <string>

namespace media {

// The phone's movie exporter with its 640×480 preset: the first video stream is re-encoded as
// H.264 at most 640 × 480 (its aspect kept, never enlarged, also when it fits already), the
// first sound stream as AAC, into an MPEG-4 file laid out for playing while it downloads. The
// video keeps its display rotation. Any thread; an export runs on the calling thread.
class MovieExporter {
 public:
  static constexpr int kMaxWidth = 640;
  static constexpr int kMaxHeight = 480;
  // The preset gives no figures; these are what it makes of a movie of that size.
  static constexpr int kVideoBitRate = 1'500'000;
  static constexpr int kAudioBitRate = 64'000;

  // Whether the preset can export the file: it holds a video stream that decodes. Sound alone,
  // a missing file or anything unreadable cannot.
  static bool isCompatible(const std::string& path);
  // Writes the export of `source` to `destination`; false, leaving no file there, when the
  // source is not compatible or something fails on the way.
  static bool exportMovie(const std::string& source, const std::string& destination);
};

}  // namespace media
