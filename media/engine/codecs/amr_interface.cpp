/*
 * Wraps opencore-amrnb's encoder and decoder states and splits RTP payloads into the single frames
 * the library decodes. A decoder owns its library state from creation, but an encoder gets one
 * only from InitEncoder, so Encode answers 0 until that has succeeded. Decode counts the table of
 * contents first, then walks its entries and the frame bytes behind it side by side.
 */
#include "media/engine/codecs/amr_interface.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

struct AmrEncInst {
  void* state = nullptr;
};
struct AmrDecInst {
  void* state = nullptr;
};

int16_t AmrInterface_CreateEncoder(AmrEncInst** instance) {
  if (!instance) return -1;
  *instance = new (std::nothrow) AmrEncInst;
  return *instance ? 0 : -1;
}

int16_t AmrInterface_CreateDecoder(AmrDecInst** instance) {
  if (!instance) return -1;
  *instance = new (std::nothrow) AmrDecInst;
  if (!*instance) return -1;
  (*instance)->state = Decoder_Interface_init();
  // A decoder is handed out only with a working state; otherwise the wrapper is deleted and the
  // caller's pointer cleared.
  if ((*instance)->state) return 0;
  delete *instance;
  *instance = nullptr;
  return -1;
}

int16_t AmrInterface_FreeEncoder(AmrEncInst* instance) {
  if (!instance) return 0;
  if (instance->state) Encoder_Interface_exit(instance->state);
  delete instance;
  return 0;
}

int16_t AmrInterface_FreeDecoder(AmrDecInst* instance) {
  if (!instance) return 0;
  if (instance->state) Decoder_Interface_exit(instance->state);
  delete instance;
  return 0;
}

int16_t AmrInterface_InitEncoder(AmrEncInst* instance, int16_t dtx) {
  if (!instance) return -1;
  // Initialising again replaces the state, so the old one is released first or it would leak.
  if (instance->state) Encoder_Interface_exit(instance->state);
  instance->state = Encoder_Interface_init(dtx ? 1 : 0);
  return instance->state ? 0 : -1;
}

int16_t AmrInterface_Encode(AmrEncInst* instance, const int16_t* samples, int16_t /*length*/,
                            uint8_t* bytes, int16_t mode) {
  if (!instance || !instance->state || !samples || !bytes) return 0;
  if (mode < 0 || mode > 7) return 0;
  // The library writes into its input although it takes it as const: hand it a copy.
  short speech[kAmrFrameSamples];
  std::memcpy(speech, samples, sizeof speech);
  const int written =
      Encoder_Interface_Encode(instance->state, static_cast<Mode>(mode), speech, bytes, 0);
  return written > 0 ? static_cast<int16_t>(written) : 0;
}

// The top bit of an entry says that another follows: 0xBC 0x3C counts as 2. With length 1 the same
// bytes give -1, as the count is checked before the next entry is read.
int16_t AmrInterface_CountTocEntries(const uint8_t* entries, int16_t length) {
  if (!entries || length <= 0) return -1;
  int16_t count = 1;
  while (entries[count - 1] & 0x80) {
    ++count;
    if (count > length) return -1;
  }
  return count;
}

// No capacity is passed in, so samples needs room for 160 values per entry.
int16_t AmrInterface_Decode(AmrDecInst* instance, const uint8_t* payload, int16_t length,
                            int16_t* samples, int16_t* /*speechType*/) {
  if (!instance || !instance->state || !payload || !samples || length <= 1) return -1;
  const uint8_t* toc = payload + 1;  // behind the codec-mode request
  const int16_t tocSpace = static_cast<int16_t>(length - 1);
  const int16_t entries = AmrInterface_CountTocEntries(toc, tocSpace);
  // The count must fit the answer: a datagram of SID frames could hold more than 204.
  if (entries < 0 || entries > std::numeric_limits<int16_t>::max() / kAmrFrameSamples) return -1;
  const uint8_t* frame = toc + entries;
  const uint8_t* end = payload + length;
  for (int16_t i = 0; i < entries; ++i) {
    // Bits 3-6 hold the frame type: 0x3C gives 7, a frame of 31 bytes.
    const int type = (toc[i] >> 3) & 0x0F;
    // Higher types have no entry in the size table and would index past its end.
    if (type > 8) return -1;
    const int size = kAmrFrameBytesByType[type];
    if (end - frame < size) return -1;
    uint8_t single[kAmrMaxStorageFrameBytes] = {};
    // Clearing the top bit turns the entry into the storage header the library expects in front of
    // the frame: 0xBC becomes 0x3C.
    single[0] = static_cast<uint8_t>(toc[i] & 0x7F);
    std::copy(frame, frame + size, single + 1);
    Decoder_Interface_Decode(instance->state, single, samples + i * kAmrFrameSamples, 0);
    frame += size;
  }
  return static_cast<int16_t>(entries * kAmrFrameSamples);
}

int16_t AmrInterface_EncoderBitmode(AmrEncInst*, int16_t) { return 0; }
// Nothing to do, since CreateDecoder has already opened the state.
int16_t AmrInterface_InitDecoder(AmrDecInst*) { return 0; }
int16_t AmrInterface_DecoderBitmode(AmrDecInst*, int16_t) { return 0; }
int16_t AmrInterface_DecodePlc(AmrDecInst*, int16_t*, int16_t) { return 0; }
