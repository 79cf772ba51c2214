/*
 * Converts 16-bit samples to and from one-byte logarithmic codes, in mu-law and A-law. A code
 * holds a sign bit, a 3-bit segment and a 4-bit mantissa, and the step grows with the segment, so
 * quiet samples keep finer detail. The buffer functions apply the single-sample ones, and both
 * buffers must hold count elements.
 */
#include "media/engine/codecs/g711.h"

namespace mediaengine::g711 {
namespace {

constexpr int kUlawBias = 0x84;
constexpr int kUlawClip = 32635;

// Position of the highest set bit of a 15-bit magnitude, as the G.711 segment number.
int segmentOf(int magnitude) {
  int segment = 0;
  for (int value = magnitude >> 8; value > 0 && segment < 7; value >>= 1) ++segment;
  return segment;
}

}  // namespace

// For example, 1000 plus the bias is 1132, whose top bit 10 gives exponent 3 and mantissa 1;
// inverted, that is 0xCE, which decodes to 988.
uint8_t linearToUlaw(int16_t sample) {
  int value = sample;
  const int sign = value < 0 ? 0x80 : 0;
  if (value < 0) value = -value;
  // The clip plus the bias is 32767, so the sum stays within 15 bits.
  if (value > kUlawClip) value = kUlawClip;
  value += kUlawBias;
  int exponent = 7;
  for (int mask = 0x4000; (value & mask) == 0 && exponent > 0; mask >>= 1) --exponent;
  const int mantissa = (value >> (exponent + 3)) & 0x0F;
  return static_cast<uint8_t>(~(sign | (exponent << 4) | mantissa));
}

int16_t ulawToLinear(uint8_t code) {
  const int value = static_cast<uint8_t>(~code);
  const int sign = value & 0x80;
  const int exponent = (value >> 4) & 0x07;
  const int mantissa = value & 0x0F;
  int magnitude = ((mantissa << 3) + kUlawBias) << exponent;
  magnitude -= kUlawBias;
  return static_cast<int16_t>(sign ? -magnitude : magnitude);
}

uint8_t linearToAlaw(int16_t sample) {
  int value = sample;
  int sign = 0x80;
  if (value < 0) {
    sign = 0;
    // Maps -1 to 0 and -32768 to 32767, so the magnitude always fits 15 bits.
    value = -value - 1;
  }
  if (value > 32767) value = 32767;
  const int segment = segmentOf(value);
  // Segments 0 and 1 share a shift of 4, hence the separate case.
  const int mantissa = segment == 0 ? (value >> 4) & 0x0F : (value >> (segment + 3)) & 0x0F;
  return static_cast<uint8_t>((sign | (segment << 4) | mantissa) ^ 0x55);
}

int16_t alawToLinear(uint8_t code) {
  const int value = code ^ 0x55;
  const int segment = (value >> 4) & 0x07;
  int magnitude = (value & 0x0F) << 4;
  // Half a step, so that the result lies mid-interval.
  magnitude += 8;
  if (segment != 0) magnitude = (magnitude + 0x100) << (segment - 1);
  return static_cast<int16_t>((value & 0x80) ? magnitude : -magnitude);
}

void encodeUlaw(const int16_t* samples, size_t count, uint8_t* bytes) {
  for (size_t i = 0; i < count; ++i) bytes[i] = linearToUlaw(samples[i]);
}
void decodeUlaw(const uint8_t* bytes, size_t count, int16_t* samples) {
  for (size_t i = 0; i < count; ++i) samples[i] = ulawToLinear(bytes[i]);
}
void encodeAlaw(const int16_t* samples, size_t count, uint8_t* bytes) {
  for (size_t i = 0; i < count; ++i) bytes[i] = linearToAlaw(samples[i]);
}
void decodeAlaw(const uint8_t* bytes, size_t count, int16_t* samples) {
  for (size_t i = 0; i < count; ++i) samples[i] = alawToLinear(bytes[i]);
}

}  // namespace mediaengine::g711
