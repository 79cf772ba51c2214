#pragma once

#include <cstdint>

// AMR-NB codec interface over opencore-amrnb. The encoder writes storage-format frames (a header
// byte with the frame type in bits 3-6 and the quality bit, then the frame bytes); the decoder
// reads the octet-aligned RTP form of RFC 4867 (mode-request byte, table of contents, frames).
struct AmrEncInst;
struct AmrDecInst;

int16_t AmrInterface_CreateEncoder(AmrEncInst** instance);
int16_t AmrInterface_CreateDecoder(AmrDecInst** instance);
int16_t AmrInterface_FreeEncoder(AmrEncInst* instance);
int16_t AmrInterface_FreeDecoder(AmrDecInst* instance);
int16_t AmrInterface_InitEncoder(AmrEncInst* instance, int16_t dtx);
// Encodes one 160-sample frame (the length is not looked at) in mode 0-7. Answers the byte count,
// 0 when the library refuses.
int16_t AmrInterface_Encode(AmrEncInst* instance, const int16_t* samples, int16_t length,
                            uint8_t* bytes, int16_t mode);
// Decodes every frame of an RFC 4867 octet-aligned payload, 160 samples each. Answers the total
// sample count or -1 (samples already written stay); a payload of more frames than the count can
// name is refused whole.
int16_t AmrInterface_Decode(AmrDecInst* instance, const uint8_t* payload, int16_t length,
                            int16_t* samples, int16_t* speechType);
// Number of table-of-contents entries starting at entries, or -1 when they run past length.
int16_t AmrInterface_CountTocEntries(const uint8_t* entries, int16_t length);
int16_t AmrInterface_EncoderBitmode(AmrEncInst* instance, int16_t mode);
int16_t AmrInterface_InitDecoder(AmrDecInst* instance);
int16_t AmrInterface_DecoderBitmode(AmrDecInst* instance, int16_t mode);
// No concealment: a lost packet produces no samples.
int16_t AmrInterface_DecodePlc(AmrDecInst* instance, int16_t* samples, int16_t frames);

constexpr int kAmrFrameSamples = 160;
constexpr int kAmrMaxStorageFrameBytes = 32;
// Speech bytes of frame types 0-8 (8: comfort noise), RFC 4867 table for AMR-NB.
constexpr int kAmrFrameBytesByType[9] = {12, 13, 15, 17, 19, 20, 26, 31, 5};
