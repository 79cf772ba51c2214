/*
 * Lists the voice codecs and builds an encoder or decoder from a codec description. A description
 * from findAudioCodec is a copy that can be adjusted before makeAudioEncoder checks it. Encoders
 * turn samplesPerPacket() samples into one payload, while decoders append to the caller's vector
 * and so leave earlier samples in place. The G.729 and AMR objects each own a library instance
 * that carries state from packet to packet, so every stream needs its own object. Telephone-event
 * is listed, but neither factory builds anything for it.
 */
#include "media/engine/voice/audio_codecs.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "media/engine/codecs/amr_interface.h"
#include "media/engine/codecs/g711.h"
#include "media/engine/codecs/g729_interface.h"

namespace mediaengine {
namespace {

CodecInst codecRow(int pltype, const char* name, int pacsize, int rate) {
  CodecInst codec;
  codec.pltype = pltype;
  std::strncpy(codec.plname, name, sizeof codec.plname - 1);
  codec.plfreq = kVoiceSampleRate;
  codec.pacsize = pacsize;
  codec.channels = 1;
  codec.rate = rate;
  return codec;
}

// Ignores case and reads no further than the plname array, even if it is full.
bool named(const CodecInst& codec, const char* name) {
  return strncasecmp(codec.plname, name, sizeof codec.plname) == 0;
}

// A packet must hold whole codec frames and whole 10 ms ticks, up to 480 samples (60 ms). With a
// frame of 80, 160 passes but 200 fails, as 40 samples are left over.
bool usablePacketSize(int pacsize, int frame) {
  return pacsize >= frame && pacsize <= 480 && pacsize % frame == 0 && pacsize % kVoiceTickSamples == 0;
}

// G.711 makes one byte of each sample, so the sample count is also the payload size: 160 samples
// give 160 bytes.
class G711Encoder final : public AudioEncoder {
 public:
  G711Encoder(bool ulaw, int samples) : ulaw_(ulaw), samples_(samples) {}
  int encode(const int16_t* samples, uint8_t* payload, size_t capacity) override {
    if (capacity < static_cast<size_t>(samples_)) return -1;
    if (ulaw_) g711::encodeUlaw(samples, static_cast<size_t>(samples_), payload);
    else g711::encodeAlaw(samples, static_cast<size_t>(samples_), payload);
    return samples_;
  }
  int samplesPerPacket() const override { return samples_; }

 private:
  bool ulaw_;
  int samples_;
};

// Takes a payload of any length, since each byte is a complete sample; an empty one adds nothing.
class G711Decoder final : public AudioDecoder {
 public:
  explicit G711Decoder(bool ulaw) : ulaw_(ulaw) {}
  bool decode(const uint8_t* payload, size_t length, std::vector<int16_t>& samples) override {
    const size_t at = samples.size();
    samples.resize(at + length);
    // The pointer is taken after the resize, which may have moved the vector's storage.
    if (ulaw_) g711::decodeUlaw(payload, length, samples.data() + at);
    else g711::decodeAlaw(payload, length, samples.data() + at);
    return true;
  }

 private:
  bool ulaw_;
};

// The sample count must be a multiple of the G.729 frame; makeAudioEncoder checks that, so the
// division in encode leaves no remainder.
class G729Encoder final : public AudioEncoder {
 public:
  explicit G729Encoder(int samples) : samples_(samples) {
    G729Interface_CreateEncoder(&instance_);
    G729Interface_InitEncoder(instance_, 0);
  }
  ~G729Encoder() override { G729Interface_FreeEncoder(instance_); }
  int encode(const int16_t* samples, uint8_t* payload, size_t capacity) override {
    const int frames = samples_ / kG729FrameSamples;
    if (!instance_ || capacity < static_cast<size_t>(frames * kG729FrameBytes)) return -1;
    int written = 0;
    // Frames are packed back to back, each starting where the bytes reported so far end.
    for (int i = 0; i < frames; ++i)
      written += G729Interface_Encode(instance_, samples + i * kG729FrameSamples,
                                      kG729FrameSamples, payload + written);
    return written;
  }
  int samplesPerPacket() const override { return samples_; }

 private:
  G729EncInst* instance_ = nullptr;
  int samples_;
};

class G729Decoder final : public AudioDecoder {
 public:
  G729Decoder() {
    G729Interface_CreateDecoder(&instance_);
    G729Interface_InitDecoder(instance_);
  }
  ~G729Decoder() override { G729Interface_FreeDecoder(instance_); }
  bool decode(const uint8_t* payload, size_t length, std::vector<int16_t>& samples) override {
    // Only whole frames are accepted, and the check comes before anything is appended, so a
    // refused payload leaves the samples untouched.
    if (!instance_ || length == 0 || length % kG729FrameBytes != 0) return false;
    for (size_t at = 0; at < length; at += kG729FrameBytes) {
      const size_t out = samples.size();
      samples.resize(out + kG729FrameSamples);
      // The library reports a speech type here, which is not used.
      int16_t speechType = 0;
      G729Interface_Decode(instance_, payload + at, kG729FrameBytes, samples.data() + out,
                           &speechType);
    }
    return true;
  }

 private:
  G729DecInst* instance_ = nullptr;
};

// Sends RFC 4867 octet-aligned payloads: no mode requested (0xF0), then the storage frame,
// whose header byte is the table-of-contents entry.
class AmrEncoder final : public AudioEncoder {
 public:
  explicit AmrEncoder(int mode) : mode_(mode) {
    AmrInterface_CreateEncoder(&instance_);
    AmrInterface_InitEncoder(instance_, 0);
  }
  ~AmrEncoder() override { AmrInterface_FreeEncoder(instance_); }
  int encode(const int16_t* samples, uint8_t* payload, size_t capacity) override {
    // The extra byte is for the mode request in front of the frame; the return value counts it
    // too.
    if (!instance_ || capacity < 1 + kAmrMaxStorageFrameBytes) return -1;
    payload[0] = 0xF0;
    const int16_t bytes = AmrInterface_Encode(instance_, samples, kAmrFrameSamples, payload + 1,
                                              static_cast<int16_t>(mode_));
    return bytes > 0 ? bytes + 1 : -1;
  }
  int samplesPerPacket() const override { return kAmrFrameSamples; }

 private:
  AmrEncInst* instance_ = nullptr;
  int mode_;
};

// Passes the whole payload, mode request included, to the library, which may find several frames
// in it.
class AmrDecoder final : public AudioDecoder {
 public:
  AmrDecoder() { AmrInterface_CreateDecoder(&instance_); }
  ~AmrDecoder() override { AmrInterface_FreeDecoder(instance_); }
  bool decode(const uint8_t* payload, size_t length, std::vector<int16_t>& samples) override {
    if (!instance_ || length < 2 || length > 1500) return false;
    // Every frame takes at least six bytes (entry and comfort-noise frame).
    const size_t at = samples.size();
    // Makes room for the most frames the payload could hold, leaving out the mode request byte: 33
    // bytes give 32 / 6 + 1 = 6 frames. The vector is cut back to the real count afterwards.
    samples.resize(at + ((length - 1) / 6 + 1) * kAmrFrameSamples);
    const int16_t decoded = AmrInterface_Decode(instance_, payload, static_cast<int16_t>(length),
                                                samples.data() + at, nullptr);
    // A negative result counts as zero, so a failed decode leaves the vector at its old length.
    samples.resize(at + static_cast<size_t>(std::max<int16_t>(decoded, 0)));
    return decoded > 0;
  }

 private:
  AmrDecInst* instance_ = nullptr;
};

}  // namespace

// Built once on first use; the reference stays valid while the program runs.
const std::vector<CodecInst>& listedAudioCodecs() {
  static const std::vector<CodecInst> codecs = {
      codecRow(0, "PCMU", 160, 64000),  codecRow(8, "PCMA", 160, 64000),
      codecRow(18, "G729", 160, 8000),  codecRow(105, "AMR", 160, 12200),
      codecRow(kTelephoneEventPayloadType, "telephone-event", 160, 0),
  };
  return codecs;
}

std::optional<CodecInst> findAudioCodec(const char* name, int clockRate) {
  if (!name) return std::nullopt;
  for (const CodecInst& codec : listedAudioCodecs())
    if (named(codec, name) && codec.plfreq == clockRate) return codec;
  return std::nullopt;
}

// The mode is the rate's place in the table, matched exactly: 4750 gives 0, 12200 gives 7 and
// 12000 gives -1.
int amrModeForRate(int rate) {
  static constexpr int kRates[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
  for (int mode = 0; mode < 8; ++mode)
    if (kRates[mode] == rate) return mode;
  return -1;
}

// Checks the parameters here because the encoder classes rely on them without checking again.
std::unique_ptr<AudioEncoder> makeAudioEncoder(const CodecInst& codec) {
  if (codec.plfreq != kVoiceSampleRate || codec.channels != 1) return nullptr;
  if (named(codec, "PCMU") || named(codec, "PCMA")) {
    if (!usablePacketSize(codec.pacsize, kVoiceTickSamples)) return nullptr;
    return std::make_unique<G711Encoder>(named(codec, "PCMU"), codec.pacsize);
  }
  if (named(codec, "G729")) {
    if (!usablePacketSize(codec.pacsize, kG729FrameSamples)) return nullptr;
    return std::make_unique<G729Encoder>(codec.pacsize);
  }
  if (named(codec, "AMR")) {
    const int mode = amrModeForRate(codec.rate);
    // An AMR packet carries exactly one frame, so no other packet size is accepted.
    if (mode < 0 || codec.pacsize != kAmrFrameSamples) return nullptr;
    return std::make_unique<AmrEncoder>(mode);
  }
  return nullptr;
}

// Packet size and rate are not checked: the decoders work from the length and content of each
// payload.
std::unique_ptr<AudioDecoder> makeAudioDecoder(const CodecInst& codec) {
  if (codec.plfreq != kVoiceSampleRate) return nullptr;
  if (named(codec, "PCMU")) return std::make_unique<G711Decoder>(true);
  if (named(codec, "PCMA")) return std::make_unique<G711Decoder>(false);
  if (named(codec, "G729")) return std::make_unique<G729Decoder>();
  if (named(codec, "AMR")) return std::make_unique<AmrDecoder>();
  return nullptr;
}

}  // namespace mediaengine
