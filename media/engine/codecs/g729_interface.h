#pragma once

#include <cstdint>

// G.729 codec interface over bcg729: one 10 ms frame (80 samples at 8000 Hz) <-> 10 bytes.
// No VAD/DTX: every frame is a full speech frame.
struct G729EncInst;
struct G729DecInst;

int16_t G729Interface_CreateEncoder(G729EncInst** instance);
int16_t G729Interface_CreateDecoder(G729DecInst** instance);
int16_t G729Interface_FreeEncoder(G729EncInst* instance);
int16_t G729Interface_FreeDecoder(G729DecInst* instance);
// dtx is accepted and not used.
int16_t G729Interface_InitEncoder(G729EncInst* instance, int16_t dtx);
int16_t G729Interface_InitDecoder(G729DecInst* instance);
// Encodes 80 samples into 10 bytes; the length is not looked at. Answers 10.
int16_t G729Interface_Encode(G729EncInst* instance, const int16_t* samples, int16_t length,
                             uint8_t* bytes);
// Decodes one 10-byte frame into 80 samples; a null payload is concealed as an erased frame.
// Answers 80 with speech type 1.
int16_t G729Interface_Decode(G729DecInst* instance, const uint8_t* payload, int16_t length,
                             int16_t* samples, int16_t* speechType);
// Concealment is done by Decode with no payload; this produces nothing.
int16_t G729Interface_DecodePlc(G729DecInst* instance, int16_t* samples, int16_t frames);

constexpr int kG729FrameSamples = 80;
constexpr int kG729FrameBytes = 10;
