/*
 * Turns recorded 16-bit samples into AMR bytes, passing each block through a noise suppressor when
 * one exists. The encoder and the suppressor are global and live from create to free, with init
 * between create and the first frame. Losing the suppressor never stops a recording: the raw
 * samples are then encoded.
 */
#include "media/amrvoice_encoder.h"

#include <memory>

#include "media/engine/audio_processing/noise_suppressor.h"
#include "media/engine/codecs/amr_interface.h"

namespace {

// The suppressor runs at 16000 Hz, where one of its frames is the 160 samples of one block.
constexpr int kVoiceClipSuppressorRate = 16000;
constexpr int kVoiceClipSuppressorPolicy = 3;
constexpr int kVoiceClipWorkSamples = 3840;

AmrEncInst* g_voiceClipEncoder = nullptr;
std::unique_ptr<mediaengine::NoiseSuppressor> g_voiceClipSuppressor;
bool g_voiceClipSuppressorUnavailable = false;

}  // namespace

int16_t amrvoice_encoder_create() {
  // An existing encoder also keeps its suppressor, so a changed test flag acts only after a free.
  if (g_voiceClipEncoder) return 0;
  g_voiceClipSuppressor =
      g_voiceClipSuppressorUnavailable ? nullptr : mediaengine::NoiseSuppressor::create();
  return AmrInterface_CreateEncoder(&g_voiceClipEncoder);
}

int16_t amrvoice_encoder_free() {
  if (!g_voiceClipEncoder) return 0;
  g_voiceClipSuppressor.reset();
  const int16_t result = AmrInterface_FreeEncoder(g_voiceClipEncoder);
  g_voiceClipEncoder = nullptr;
  return result;
}

int16_t amrvoice_encoder_init(int16_t dtx) {
  if (!g_voiceClipEncoder) return -1;
  // A suppressor that cannot be set up fails each frame, and the frame is encoded unprocessed.
  if (g_voiceClipSuppressor) {
    g_voiceClipSuppressor->init(kVoiceClipSuppressorRate);
    g_voiceClipSuppressor->setPolicy(kVoiceClipSuppressorPolicy);
  }
  return AmrInterface_InitEncoder(g_voiceClipEncoder, dtx);
}

int16_t amrvoice_encode_frame(const int16_t* samples, int16_t sampleCount, uint8_t* bytes,
                              int16_t mode) {
  if (!g_voiceClipEncoder) return -1;
  // Null pointers answer 0, the same as a refusal by the codec, so a caller appends nothing.
  if (!samples || !bytes) return 0;
  int16_t work[kVoiceClipWorkSamples] = {};
  const int16_t* chosen = samples;
  // The suppressor writes to work, not to the caller's samples; chosen moves to work only when
  // processing succeeds.
  if (g_voiceClipSuppressor && g_voiceClipSuppressor->process(samples, nullptr, work, nullptr) == 0)
    chosen = work;
  return AmrInterface_Encode(g_voiceClipEncoder, chosen, sampleCount, bytes, mode);
}

void amrvoice_set_suppressor_unavailable_for_testing(bool unavailable) {
  g_voiceClipSuppressorUnavailable = unavailable;
}
