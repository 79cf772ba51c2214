#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// MP4/QuickTime boxes built by hand, for tests of what reads movie files.
namespace testmovie {

inline std::string be32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

inline std::string box(const std::string& type, const std::string& body) {
  return be32(static_cast<uint32_t>(8 + body.size())) + type + body;
}

// A track header (version 0) with the matrix's a, b, c, d and a size, in 16.16.
inline std::string tkhd(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t width, uint32_t height) {
  std::string body(4 + 20 + 8 + 8, '\0');
  for (int32_t v : {a, b, 0, c, d, 0, 0, 0, 0x40000000}) body += be32(static_cast<uint32_t>(v));
  return box("tkhd", body + be32(width << 16) + be32(height << 16));
}

inline std::string track(const std::string& handler, const std::string& header) {
  const std::string hdlr = box("hdlr", std::string(8, '\0') + handler + std::string(12, '\0'));
  return box("trak", header + box("mdia", hdlr));
}

// A movie of one video track with that matrix and size.
inline std::string movie(int32_t a, int32_t b, int32_t c, int32_t d, uint32_t width, uint32_t height) {
  return box("ftyp", "isom") + box("moov", track("vide", tkhd(a, b, c, d, width, height)));
}

}  // namespace testmovie
