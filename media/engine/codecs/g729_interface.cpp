/*
 * Wraps bcg729's encoder and decoder channels for fixed-size frames. Creating an instance
 * allocates only the wrapper; its channel context is opened by InitEncoder or InitDecoder, or by
 * the first Encode or Decode if that was not called. Encode and Decode depend on the history in
 * that context, so frames must go through one instance in stream order.
 */
#include "media/engine/codecs/g729_interface.h"

#include <new>

// bcg729's headers carry no C linkage of their own.
extern "C" {
#include <bcg729/decoder.h>
#include <bcg729/encoder.h>
}

// bcg729 allocates its own channel contexts; the instance holds the current one so that an
// InitEncoder/InitDecoder can start the channel afresh.
struct G729EncInst {
  bcg729EncoderChannelContextStruct* context = nullptr;
};
struct G729DecInst {
  bcg729DecoderChannelContextStruct* context = nullptr;
};

int16_t G729Interface_CreateEncoder(G729EncInst** instance) {
  if (!instance) return -1;
  *instance = new (std::nothrow) G729EncInst;
  return *instance ? 0 : -1;
}

int16_t G729Interface_CreateDecoder(G729DecInst** instance) {
  if (!instance) return -1;
  *instance = new (std::nothrow) G729DecInst;
  return *instance ? 0 : -1;
}

int16_t G729Interface_FreeEncoder(G729EncInst* instance) {
  if (!instance) return 0;
  // The context is still null if the instance was never initialised or used.
  if (instance->context) closeBcg729EncoderChannel(instance->context);
  delete instance;
  return 0;
}

int16_t G729Interface_FreeDecoder(G729DecInst* instance) {
  if (!instance) return 0;
  if (instance->context) closeBcg729DecoderChannel(instance->context);
  delete instance;
  return 0;
}

int16_t G729Interface_InitEncoder(G729EncInst* instance, int16_t /*dtx*/) {
  if (!instance) return -1;
  // The old channel is closed first, or it would leak. If opening the new one fails, the context
  // is left null and the next Encode tries again.
  if (instance->context) closeBcg729EncoderChannel(instance->context);
  // 0 switches voice activity detection off, which keeps every encoded frame at the full 10 bytes
  // that Encode answers.
  instance->context = initBcg729EncoderChannel(0);
  return instance->context ? 0 : -1;
}

int16_t G729Interface_InitDecoder(G729DecInst* instance) {
  if (!instance) return -1;
  if (instance->context) closeBcg729DecoderChannel(instance->context);
  instance->context = initBcg729DecoderChannel();
  return instance->context ? 0 : -1;
}

int16_t G729Interface_Encode(G729EncInst* instance, const int16_t* samples, int16_t /*length*/,
                             uint8_t* bytes) {
  if (!instance || !samples || !bytes) return -1;
  if (!instance->context && G729Interface_InitEncoder(instance, 0) != 0) return -1;
  uint8_t written = 0;
  bcg729Encoder(instance->context, samples, bytes, &written);
  return kG729FrameBytes;
}

// The length is ignored, so a payload that is not null must hold at least 10 bytes.
int16_t G729Interface_Decode(G729DecInst* instance, const uint8_t* payload, int16_t /*length*/,
                             int16_t* samples, int16_t* speechType) {
  if (!instance || !samples) return -1;
  if (!instance->context && G729Interface_InitDecoder(instance) != 0) return -1;
  const uint8_t erased = payload ? 0 : 1;
  // The two zeros after the erasure flag mark the frame as neither a silence descriptor nor RFC
  // 3389 comfort noise.
  bcg729Decoder(instance->context, payload, payload ? kG729FrameBytes : 0, erased, 0, 0, samples);
  if (speechType) *speechType = 1;
  return kG729FrameSamples;
}

int16_t G729Interface_DecodePlc(G729DecInst* /*instance*/, int16_t* /*samples*/,
                                int16_t /*frames*/) {
  return 0;
}
