#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Voice clips on disk: "#!AMR\n" and AMR-NB storage frames (8 kHz mono), decoded for playback
// into a WAV image and encoded again after a voice change, on opencore-amrnb.
namespace qvamr {

inline constexpr std::string_view kAmrMagic = "#!AMR\n";
inline constexpr std::size_t kWaveHeaderBytes = 48;
inline constexpr std::size_t kSamplesPerFrame = 160;
inline constexpr std::size_t kPcmBytesPerFrame = kSamplesPerFrame * 2;

// Bytes of a storage frame (its header byte included) from its header's mode: 13, 14, 16, 18,
// 20, 21, 27, 32 for modes 0-7. 0 for the types that have no length here (8-15).
std::size_t frameLength(uint8_t header);

// The WAV image's header for that many decoded frames.
std::string waveHeader(uint32_t frames);

// A clip (bare, or wrapped in an "ftyp" container whose second box holds the frames) to a WAV
// image of 16-bit samples. Every frame has the length of the first; bytes between frames that
// are not the first frame's header are skipped. None when the data is no clip, has no whole
// first frame or names a frame type without a length.
std::optional<std::string> decodeToWave(std::string_view clip);

// 16-bit mono 8 kHz samples (little-endian bytes) to a clip in the 4.75 kbit/s mode; a remainder
// under one frame is dropped. None for no samples.
std::optional<std::string> encodePcm(std::string_view pcm);

}  // namespace qvamr
