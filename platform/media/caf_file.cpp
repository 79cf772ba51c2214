/*
 * Builds the opening bytes of a CAF recording and finds the samples in the head of an existing
 * file. header() writes the data chunk with an open size, and dataSizeOffset() tells where the
 * real size can be written once it is known. parse() walks the chunks in order, keeps the
 * description it meets and returns at the data chunk.
 */
#include "platform/media/caf_file.h"

#include <bit>
#include <cstring>

namespace media::caf {
namespace {

constexpr std::uint64_t kFileHeaderBytes = 8;
constexpr std::uint64_t kChunkHeaderBytes = 12;
constexpr std::uint64_t kDescBytes = 32;
constexpr std::uint64_t kEditCountBytes = 4;

void putU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value >> 8));
  out.push_back(static_cast<char>(value & 0xff));
}

void putU32(std::string& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void putU64(std::string& out, std::uint64_t value) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// Nothing is checked here: the caller makes sure that at + count stays inside the bytes. The
// unsigned char cast keeps bytes from 0x80 up from sign-extending over the higher digits.
std::uint64_t readBig(std::string_view bytes, std::uint64_t at, int count) {
  std::uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

Description readDescription(std::string_view bytes, std::uint64_t at) {
  Description d;
  d.sampleRate = std::bit_cast<double>(readBig(bytes, at, 8));
  d.formatID = static_cast<std::uint32_t>(readBig(bytes, at + 8, 4));
  d.formatFlags = static_cast<std::uint32_t>(readBig(bytes, at + 12, 4));
  d.bytesPerPacket = static_cast<std::uint32_t>(readBig(bytes, at + 16, 4));
  d.framesPerPacket = static_cast<std::uint32_t>(readBig(bytes, at + 20, 4));
  d.channelsPerFrame = static_cast<std::uint32_t>(readBig(bytes, at + 24, 4));
  d.bitsPerChannel = static_cast<std::uint32_t>(readBig(bytes, at + 28, 4));
  return d;
}

}  // namespace

std::string header(const Description& description) {
  std::string out = "caff";
  putU16(out, 1);  // version
  putU16(out, 0);  // flags
  out += "desc";
  putU64(out, kDescBytes);
  putU64(out, std::bit_cast<std::uint64_t>(description.sampleRate));
  putU32(out, description.formatID);
  putU32(out, description.formatFlags);
  putU32(out, description.bytesPerPacket);
  putU32(out, description.framesPerPacket);
  putU32(out, description.channelsPerFrame);
  putU32(out, description.bitsPerChannel);
  out += "data";
  putU64(out, static_cast<std::uint64_t>(kOpenSize));
  putU32(out, 0);  // edit count
  return out;
}

// 8 + 12 + 32 + 4 = 56, the last 4 stepping over the "data" tag. The size field fills bytes 56 to
// 63, the edit count 64 to 67, and samples start at 68.
std::uint64_t dataSizeOffset() { return kFileHeaderBytes + kChunkHeaderBytes + kDescBytes + 4; }

std::optional<Layout> parse(std::string_view head, std::uint64_t fileSize) {
  if (head.size() < kFileHeaderBytes || head.substr(0, 4) != "caff") return std::nullopt;
  std::optional<Description> description;
  std::uint64_t at = kFileHeaderBytes;
  while (at + kChunkHeaderBytes <= head.size()) {
    const std::string_view type = head.substr(at, 4);
    const auto size = static_cast<std::int64_t>(readBig(head, at + 4, 8));
    const std::uint64_t body = at + kChunkHeaderBytes;
    // Keeps the unsigned fileSize - body below from wrapping round.
    if (body > fileSize) return std::nullopt;
    if (type == "data") {
      // The description has to come before the data chunk, as the samples mean nothing without it.
      if (!description || body + kEditCountBytes > fileSize) return std::nullopt;
      // Starts from all that follows the edit count. In a 1068-byte file with data at 68 that is
      // 1000 bytes; a declared size of 504 cuts it to 500, while 2004 leaves it at 1000.
      Layout layout{*description, body + kEditCountBytes, fileSize - body - kEditCountBytes};
      if (size != kOpenSize) {
        if (size < static_cast<std::int64_t>(kEditCountBytes)) return std::nullopt;
        const auto declared = static_cast<std::uint64_t>(size) - kEditCountBytes;
        if (declared < layout.dataBytes) layout.dataBytes = declared;
      }
      return layout;
    }
    // Compared by subtraction, because body + size could overflow for a huge size. A negative size
    // is accepted only as the data chunk's open size.
    if (size < 0 || static_cast<std::uint64_t>(size) > fileSize - body) return std::nullopt;
    if (type == "desc") {
      if (static_cast<std::uint64_t>(size) < kDescBytes || body + kDescBytes > head.size()) return std::nullopt;
      description = readDescription(head, body);
    }
    at = body + static_cast<std::uint64_t>(size);
  }
  return std::nullopt;
}

}  // namespace media::caf
