#pragma once

#include <cstdint>

// The media glue's voice-clip encoder, as the client API's amrEncoder* functions reach it. The
// media glue registers its four operations; until it does, each reports -1 (no encoder).
struct QVVoiceClipEncoder {
  int (*create)();
  int (*free)();
  int (*init)(int32_t dtx);
  int (*encodeFrame)(const int16_t* pcm, int16_t samples, uint8_t* out, int16_t mode);
};

// What each operation answers while no encoder is registered.
inline constexpr int kQVNoVoiceClipEncoder = -1;

// Copies the table; null removes it.
void qvcore_set_voice_clip_encoder(const QVVoiceClipEncoder* encoder);
QVVoiceClipEncoder qvcore_voice_clip_encoder();
