#pragma once

#include <cstdint>

// SILK codec interface. The SILK SDK is not part of this build, so no instance can be created:
// both Create functions answer -1 and every operation on a missing instance answers -1. The
// engine therefore never lists nor accepts SILK. The bit-rate clamp works on the control record
// alone.

// The SDK's encoder control record, field order as the SDK lays it out.
struct SilkEncoderControl {
  int32_t apiSampleRate = 0;
  int32_t maxInternalSampleRate = 0;
  int32_t packetSize = 0;
  int32_t bitRate = 0;
  int32_t packetLossPercentage = 0;
  int32_t complexity = 0;
  int32_t useInBandFEC = 0;
  int32_t useDTX = 0;
};

struct SilkDecoderControl {
  int32_t apiSampleRate = 0;
  int32_t frameSize = 0;
  int32_t framesPerPacket = 0;
  int32_t moreInternalDecoderFrames = 0;
  int32_t inBandFECOffset = 0;
};

struct SilkEncInst {
  SilkEncoderControl control;
  void* state = nullptr;  // the SDK's encoder state; never present in this build
};
struct SilkDecInst {
  SilkDecoderControl control;
  void* state = nullptr;
};

int16_t SilkInterface_CreateEncoder(SilkEncInst** instance);
int16_t SilkInterface_CreateDecoder(SilkDecInst** instance);
int16_t SilkInterface_FreeEncoder(SilkEncInst* instance);
int16_t SilkInterface_FreeDecoder(SilkDecInst* instance);
int16_t SilkInterface_InitEncoder(SilkEncInst* instance, int16_t sampleRate, int16_t packetSize,
                                  int16_t bitRate, int16_t dtx);
int16_t SilkInterface_Encode(SilkEncInst* instance, const int16_t* samples, int16_t count,
                             uint8_t* bytes);
int16_t SilkInterface_SetDecoderSampleRate(SilkDecInst* instance, int16_t rate);
int16_t SilkInterface_InitDecoder(SilkDecInst* instance);
int16_t SilkInterface_Decode(SilkDecInst* instance, const uint8_t* payload, int16_t length,
                             int16_t* samples, int16_t* speechType);
int16_t SilkInterface_DecodePlc(SilkDecInst* instance, int16_t* samples, int16_t frames);
// Clamps the rate to what the encoder's maximum internal sample rate allows, stores it as the
// target bit rate and answers it.
int32_t SilkInterface_SetBitRate(SilkEncInst* instance, int32_t rate);
