#include "platform/media/video_asset.h"

#include <cstdint>

#include "platform/foundation/files.h"

namespace media {
namespace {

uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

double fixed16(std::string_view bytes, std::size_t at) {
  return static_cast<int32_t>(static_cast<uint32_t>(bigEndian(bytes, at, 4))) / 65536.0;
}

// Calls visit(type, body) for each box directly inside `bytes`, until it returns true; a box
// running past the end ends the walk. True when a visit returned true.
template <class Visit>
bool eachBox(std::string_view bytes, Visit visit) {
  std::size_t at = 0;
  while (bytes.size() - at >= 8) {
    uint64_t size = bigEndian(bytes, at, 4);
    std::size_t header = 8;
    if (size == 1) {
      if (bytes.size() - at < 16) return false;
      size = bigEndian(bytes, at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = bytes.size() - at;
    }
    if (size < header || size > bytes.size() - at) return false;
    if (visit(bytes.substr(at + 4, 4), bytes.substr(at + header, size - header))) return true;
    at += size;
  }
  return false;
}

bool isVideoTrack(std::string_view trak) {
  return eachBox(trak, [](std::string_view type, std::string_view mdia) {
    return type == "mdia" && eachBox(mdia, [](std::string_view inner, std::string_view hdlr) {
             return inner == "hdlr" && hdlr.size() >= 12 && hdlr.substr(8, 4) == "vide";
           });
  });
}

std::optional<VideoTrack> trackHeader(std::string_view trak) {
  std::optional<VideoTrack> track;
  eachBox(trak, [&](std::string_view type, std::string_view tkhd) {
    if (type != "tkhd" || tkhd.empty()) return false;
    const std::size_t times = tkhd[0] == 1 ? 32 : 20;  // version 1 has 64-bit times
    const std::size_t matrix = 4 + times + 8 + 8;
    if (tkhd.size() < matrix + 36 + 8) return true;
    track = VideoTrack{fixed16(tkhd, matrix), fixed16(tkhd, matrix + 4), fixed16(tkhd, matrix + 12),
                       fixed16(tkhd, matrix + 16), fixed16(tkhd, matrix + 36), fixed16(tkhd, matrix + 40)};
    return true;
  });
  return track;
}

}  // namespace

std::optional<VideoTrack> VideoAsset::firstVideoTrackOf(std::string_view bytes) {
  std::optional<VideoTrack> found;
  eachBox(bytes, [&](std::string_view type, std::string_view moov) {
    if (type != "moov") return false;
    return eachBox(moov, [&](std::string_view inner, std::string_view trak) {
      if (inner != "trak" || !isVideoTrack(trak)) return false;
      found = trackHeader(trak);
      return found.has_value();
    });
  });
  return found;
}

std::optional<VideoTrack> VideoAsset::firstVideoTrack(const std::string& path) {
  const auto bytes = path.empty() ? std::nullopt : foundation::files::read(path);
  return bytes ? firstVideoTrackOf(*bytes) : std::nullopt;
}

}  // namespace media
