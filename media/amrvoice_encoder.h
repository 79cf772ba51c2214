#pragma once

#include <cstdint>

// The voice-clip encoder: one process-wide AMR-NB encoder with a noise suppressor in front. The
// recorder hands over one 160-sample block (8000 Hz) per call and appends the answered bytes,
// one storage-format AMR frame, to its file. No lock: one recording at a time, all calls on the
// recorder's thread.

// 0; when the encoder exists already nothing changes.
int16_t amrvoice_encoder_create();
// 0; frees the encoder and its suppressor.
int16_t amrvoice_encoder_free();
// Before the first block of every recording. -1 without encoder.
int16_t amrvoice_encoder_init(int16_t dtx);
// Encodes one 160-sample block in mode 0-7 into bytes (room for 32). The byte count, 0 when the
// codec refuses, -1 without encoder.
int16_t amrvoice_encode_frame(const int16_t* samples, int16_t sampleCount, uint8_t* bytes,
                              int16_t mode);

// Test seam: while set, the next create gets no noise suppressor (as when the processing
// library cannot give one).
void amrvoice_set_suppressor_unavailable_for_testing(bool unavailable);
