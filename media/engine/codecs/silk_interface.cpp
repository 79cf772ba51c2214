/*
 * Answers the SILK calls without an SDK behind them. Creation, initialisation, encoding and
 * decoding all fail, the last three through silkUsable, which a constant holds at false. Only the
 * control records do real work: a decoder's sample rate is stored, and an encoder's bit rate is
 * clamped and stored.
 */
#include "media/engine/codecs/silk_interface.h"

#include <algorithm>

namespace {

// Without the SDK an encoder or decoder state can never be had.
constexpr bool kSilkSdkPresent = false;

bool silkUsable(const void* instance, const void* state) {
  return kSilkSdkPresent && instance && state;
}

}  // namespace

int16_t SilkInterface_CreateEncoder(SilkEncInst** instance) {
  // Clearing the pointer lets the caller pass it to Free afterwards, as deleting null does
  // nothing.
  if (instance) *instance = nullptr;
  return -1;
}

int16_t SilkInterface_CreateDecoder(SilkDecInst** instance) {
  if (instance) *instance = nullptr;
  return -1;
}

int16_t SilkInterface_FreeEncoder(SilkEncInst* instance) {
  delete instance;
  return 0;
}

int16_t SilkInterface_FreeDecoder(SilkDecInst* instance) {
  delete instance;
  return 0;
}

int16_t SilkInterface_InitEncoder(SilkEncInst* instance, int16_t, int16_t, int16_t, int16_t) {
  // The argument is evaluated before silkUsable can test the instance, so null has to be handled
  // here too.
  return silkUsable(instance, instance ? instance->state : nullptr) ? 0 : -1;
}

int16_t SilkInterface_Encode(SilkEncInst* instance, const int16_t*, int16_t, uint8_t*) {
  return silkUsable(instance, instance ? instance->state : nullptr) ? 0 : -1;
}

int16_t SilkInterface_SetDecoderSampleRate(SilkDecInst* instance, int16_t rate) {
  if (instance) instance->control.apiSampleRate = rate;
  return 0;
}

int16_t SilkInterface_InitDecoder(SilkDecInst* instance) {
  return silkUsable(instance, instance ? instance->state : nullptr) ? 0 : -1;
}

int16_t SilkInterface_Decode(SilkDecInst* instance, const uint8_t*, int16_t, int16_t*, int16_t*) {
  return silkUsable(instance, instance ? instance->state : nullptr) ? 0 : -1;
}

int16_t SilkInterface_DecodePlc(SilkDecInst* instance, int16_t*, int16_t) {
  return silkUsable(instance, instance ? instance->state : nullptr) ? 0 : -1;
}

int32_t SilkInterface_SetBitRate(SilkEncInst* instance, int32_t rate) {
  if (!instance) return rate;
  struct Range {
    int32_t sampleRate, lowest, highest;
  };
  static constexpr Range kRanges[] = {
      {8000, 5000, 20000}, {12000, 7000, 25000}, {16000, 8000, 32000}, {24000, 20000, 40000}};
  // Stays as asked when the internal rate matches no range, as with the default 0. At 16000 Hz, a
  // request for 50000 becomes 32000.
  int32_t clamped = rate;
  for (const Range& range : kRanges) {
    if (instance->control.maxInternalSampleRate == range.sampleRate)
      clamped = std::clamp(rate, range.lowest, range.highest);
  }
  instance->control.bitRate = clamped;
  return clamped;
}
