// Voice payloads from the peer: every receive decoder of the voice engine on the raw bytes, and
// the AMR payload reader with exactly the room its callers give it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/engine/codecs/amr_interface.h"
#include "media/engine/voice/audio_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 1500) return 0;  // larger than any datagram the channel reads
  for (const mediaengine::CodecInst& codec : mediaengine::listedAudioCodecs()) {
    auto decoder = mediaengine::makeAudioDecoder(codec);
    if (!decoder) continue;
    std::vector<int16_t> samples;
    decoder->decode(data, size, samples);
  }
  if (size >= 2) {
    AmrDecInst* decoder = nullptr;
    if (AmrInterface_CreateDecoder(&decoder) != 0) return 0;
    std::vector<int16_t> samples(((size - 1) / 6 + 1) * kAmrFrameSamples);
    const int16_t decoded =
        AmrInterface_Decode(decoder, data, static_cast<int16_t>(size), samples.data(), nullptr);
    if (decoded > 0 && static_cast<std::size_t>(decoded) > samples.size()) std::abort();
    AmrInterface_FreeDecoder(decoder);
  }
  return 0;
}
