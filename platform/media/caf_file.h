#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace media {

// Core Audio Format files of linear PCM, as the recorder writes them: the file header, a
// "desc" chunk and a "data" chunk (other chunks, such as "free" padding, may come between).
// Multi-byte header fields are big-endian; the samples follow the "desc" chunk's flags.
namespace caf {

inline constexpr std::uint32_t kLinearPcm = 0x6c70636d;  // 'lpcm'
// Bit of the "desc" format flags: little-endian samples.
inline constexpr std::uint32_t kLittleEndianFlag = 2;
// The data chunk's size while its end is not known yet: the data runs to the end of the file.
inline constexpr std::int64_t kOpenSize = -1;

struct Description {
  double sampleRate = 0;
  std::uint32_t formatID = 0;
  std::uint32_t formatFlags = 0;
  std::uint32_t bytesPerPacket = 0;
  std::uint32_t framesPerPacket = 0;
  std::uint32_t channelsPerFrame = 0;
  std::uint32_t bitsPerChannel = 0;
};

// Where the audio of a file lies.
struct Layout {
  Description description;
  std::uint64_t dataOffset = 0;  // of the first sample byte
  std::uint64_t dataBytes = 0;   // sample bytes, whole frames or not
};

// The bytes a recording starts with: header, "desc" chunk and the opening of a "data" chunk
// of unknown size; the samples are appended after them.
std::string header(const Description& description);
// Where the data chunk's size field lies in a file that header() began.
std::uint64_t dataSizeOffset();

// Reads the chunk list of a file's first bytes (the whole file, or at least up to the start of
// its samples) of `fileSize` bytes in all. Nothing when it is no CAF file, lacks "desc" or
// "data", or a chunk runs past the file; a data chunk's size is clipped to what the file holds.
std::optional<Layout> parse(std::string_view head, std::uint64_t fileSize);

}  // namespace caf
}  // namespace media
