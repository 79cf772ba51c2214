#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Voice-clip test helpers: a clip encoder registered with the core, built straight on
// opencore-amrnb (the media side's registered encoder suppresses noise first), and synthetic
// sound.
namespace voicetest {

// Registers the encoder; after `frameBudget` frames (negative: never) it writes nothing more.
void installClipEncoder(int frameBudget = -1);
void uninstallClipEncoder();
int clipFramesEncoded();

// 16-bit samples of a sine of `hz` at 8 kHz with the given peak (0-1).
std::vector<int16_t> sine(double hz, double peak, std::size_t samples, std::size_t start = 0);
// Little-endian bytes of samples.
std::string bytesOf(const std::vector<int16_t>& samples);
std::vector<int16_t> samplesOf(std::string_view bytes);
// Sign changes per second of 8 kHz samples: twice the frequency of a pure tone.
double zeroCrossingsPerSecond(const std::vector<int16_t>& samples);

}  // namespace voicetest
