#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvamr {

// What a voice change does: tempo and rate in percent (-50 half, +100 double), pitch in
// semitones; 0 leaves that aspect alone.
struct VoiceChange {
  int32_t tempoChange = 0;
  int32_t pitch = 0;
  int32_t rate = 0;
};

// The samples of a decoded clip's WAV image (8 kHz mono 16-bit) run through SoundTouch: only
// the samples after the header go in, and the processor is flushed so that the end of the clip
// comes out too. The changed samples as little-endian bytes.
std::string changeVoice(std::string_view wave, const VoiceChange& change);

}  // namespace qvamr
