#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "media/engine/interface/engine_types.h"

namespace mediaengine {

// The engine's audio codecs. Listed: PCMU, PCMA, G729, AMR, telephone-event. SILK and iLBC are
// neither listed nor accepted (no codec library for them in this build).
constexpr int kTelephoneEventPayloadType = 106;
constexpr int kVoiceSampleRate = 8000;
constexpr int kVoiceTickSamples = 80;  // 10 ms

const std::vector<CodecInst>& listedAudioCodecs();
// The listed codec of that name (case ignored) and clock rate, if any.
std::optional<CodecInst> findAudioCodec(const char* name, int clockRate);

class AudioEncoder {
 public:
  virtual ~AudioEncoder() = default;
  // Encodes one packet of samplesPerPacket() samples; the payload bytes, or -1.
  virtual int encode(const int16_t* samples, uint8_t* payload, size_t capacity) = 0;
  virtual int samplesPerPacket() const = 0;
};

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  // Appends the decoded samples of one payload; false for a payload it cannot read.
  virtual bool decode(const uint8_t* payload, size_t length, std::vector<int16_t>& samples) = 0;
};

// An encoder for a send codec (its packet size and, for AMR, its rate), or null when the codec
// or its parameters are not supported.
std::unique_ptr<AudioEncoder> makeAudioEncoder(const CodecInst& codec);
std::unique_ptr<AudioDecoder> makeAudioDecoder(const CodecInst& codec);
// The AMR-NB mode of a rate in bit/s, -1 for none.
int amrModeForRate(int rate);

}  // namespace mediaengine
