#pragma once

#include <cstddef>
#include <cstdint>

// G.711 mu-law (PCMU) and A-law (PCMA), one byte per sample.
namespace mediaengine::g711 {

uint8_t linearToUlaw(int16_t sample);
int16_t ulawToLinear(uint8_t code);
uint8_t linearToAlaw(int16_t sample);
int16_t alawToLinear(uint8_t code);

void encodeUlaw(const int16_t* samples, size_t count, uint8_t* bytes);
void decodeUlaw(const uint8_t* bytes, size_t count, int16_t* samples);
void encodeAlaw(const int16_t* samples, size_t count, uint8_t* bytes);
void decodeAlaw(const uint8_t* bytes, size_t count, int16_t* samples);

}  // namespace mediaengine::g711
