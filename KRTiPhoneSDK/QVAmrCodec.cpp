/*
 * Converts voice clips between AMR-NB storage frames and 16-bit PCM. decodeToWave strips a
 * container if there is one, takes the frame length from the first header and appends decoded
 * frames behind a WAV header that it rewrites once their number is known. encodePcm goes the other
 * way and writes a bare clip. The codec states belong to the single call, so nothing is kept
 * between calls.
 */
#include "KRTiPhoneSDK/QVAmrCodec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>

#include <array>
#include <cstring>
#include <memory>

namespace qvamr {
namespace {

constexpr std::array<int, 8> kModeBitRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
constexpr std::size_t kContainerMinBytes = 50;
constexpr std::size_t kBoxHeaderBytes = 8;

// For values of zero and above: the cast cuts toward zero, so 30.5 becomes 31 and 11.4 becomes 11.
int roundHalfUp(double x) { return static_cast<int>(x + 0.5); }

void putLe32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xff);
}
void putLe16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xff);
  out += static_cast<char>(value >> 8);
}
// The caller must make sure that four bytes exist from `at` on.
uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The frames of a clip wrapped in an ISO media container: "#!AMR\n" and the content of the box
// after "ftyp". None when it is no such container or a box runs past the end.
std::optional<std::string> unwrapContainer(std::string_view data) {
  if (data.size() < kContainerMinBytes || data.substr(4, 4) != "ftyp") return std::nullopt;
  const std::size_t ftypSize = bigEndian32(data, 0);
  // Room for a second box header must remain after "ftyp", or the next size read would run past
  // the end.
  if (ftypSize < kBoxHeaderBytes || ftypSize > data.size() - kBoxHeaderBytes) return std::nullopt;
  const std::size_t boxSize = bigEndian32(data, ftypSize);
  // A box of at least 8 bytes keeps the subtraction below from wrapping. With an ftyp box of 24
  // bytes and a second one of 100, the frames are the 92 bytes from offset 32.
  if (boxSize < kBoxHeaderBytes || boxSize > data.size() - ftypSize) return std::nullopt;
  std::string clip(kAmrMagic);
  clip.append(data.substr(ftypSize + kBoxHeaderBytes, boxSize - kBoxHeaderBytes));
  return clip;
}

// Lets unique_ptr free the codec state on every return path; a null state is not passed to it.
struct DecoderDeleter {
  void operator()(void* state) const { Decoder_Interface_exit(state); }
};
struct EncoderDeleter {
  void operator()(void* state) const { Encoder_Interface_exit(state); }
};

}  // namespace

std::size_t frameLength(uint8_t header) {
  const unsigned mode = (header & 0x78u) >> 3;
  if (mode >= kModeBitRates.size()) return 0;
  // The inner rounding gives the payload, the outer one adds the header byte. Mode 0: 4750 / 50 /
  // 8 = 11.875, rounded to 12, then 12.5 to 13. Mode 7: 30.5 to 31, then 31.5 to 32.
  return static_cast<std::size_t>(roundHalfUp(roundHalfUp(kModeBitRates[mode] / 50.0 / 8.0) + 0.5));
}

std::string waveHeader(uint32_t frames) {
  const uint32_t dataBytes = frames * static_cast<uint32_t>(kPcmBytesPerFrame);
  std::string header = "RIFF";
  // The RIFF size leaves out its own first 8 bytes: 48 - 8 = 40 plus the samples. One frame gives
  // 360 here and 320 in the data chunk.
  putLe32(header, 40 + dataBytes);
  header += "WAVEfmt ";
  putLe32(header, 20);
  putLe16(header, 1);      // PCM
  putLe16(header, 1);      // mono
  putLe32(header, 8000);   // samples per second
  putLe32(header, 16000);  // bytes per second
  putLe16(header, 2);      // block alignment
  putLe16(header, 16);     // bits per sample
  putLe32(header, 0);      // extension size and padding
  header += "data";
  putLe32(header, dataBytes);
  return header;
}

std::optional<std::string> decodeToWave(std::string_view clip) {
  if (clip.empty()) return std::nullopt;
  std::optional<std::string> unwrapped;
  if (!clip.starts_with(kAmrMagic)) {
    unwrapped = unwrapContainer(clip);
    if (!unwrapped) return std::nullopt;
    // clip now views the string in `unwrapped`, which therefore has to live until the function
    // returns.
    clip = *unwrapped;
  }
  std::size_t offset = kAmrMagic.size();
  if (offset >= clip.size()) return std::nullopt;
  const auto header = static_cast<uint8_t>(clip[offset]);
  const std::size_t length = frameLength(header);
  if (length == 0 || length > clip.size() - offset) return std::nullopt;

  const std::unique_ptr<void, DecoderDeleter> decoder(Decoder_Interface_init());
  if (!decoder) return std::nullopt;
  // A placeholder of the final size: the true header replaces it at the end without moving the
  // samples.
  std::string wave = waveHeader(0);
  // An upper bound, as a frame uses up at least `length` bytes: a 136-byte clip of 13-byte frames
  // reserves 11 frames and holds 10.
  wave.reserve(kWaveHeaderBytes + (clip.size() / length + 1) * kPcmBytesPerFrame);
  std::array<short, kSamplesPerFrame> frame{};
  uint32_t frames = 0;
  while (true) {
    Decoder_Interface_Decode(decoder.get(), reinterpret_cast<const unsigned char*>(clip.data() + offset),
                             frame.data(), 0);
    wave.append(reinterpret_cast<const char*>(frame.data()), kPcmBytesPerFrame);
    ++frames;
    // After a frame, the scan goes on to the next byte equal to the first header. Frames with
    // another header are passed over, which keeps the one `length` valid for whatever is decoded.
    offset += length;
    while (offset < clip.size() && static_cast<uint8_t>(clip[offset]) != header) ++offset;
    // The decoder reads a whole frame from the pointer, so a cut-off last frame ends the loop
    // undecoded.
    if (offset >= clip.size() || length > clip.size() - offset) break;
  }
  wave.replace(0, kWaveHeaderBytes, waveHeader(frames));
  return wave;
}

std::optional<std::string> encodePcm(std::string_view pcm) {
  if (pcm.empty()) return std::nullopt;
  const std::unique_ptr<void, EncoderDeleter> encoder(Encoder_Interface_init(0));
  if (!encoder) return std::nullopt;
  std::string clip(kAmrMagic);
  // The encoder writes into its input: it gets a copy of each frame.
  std::array<short, kSamplesPerFrame> speech{};
  std::array<unsigned char, 64> out{};
  // `at` cannot pass pcm.size(), so the subtraction does not wrap. 1000 bytes give three frames
  // and leave 40 bytes out; under 320 bytes the clip is the magic alone.
  for (std::size_t at = 0; pcm.size() - at >= kPcmBytesPerFrame; at += kPcmBytesPerFrame) {
    std::memcpy(speech.data(), pcm.data() + at, kPcmBytesPerFrame);
    const int written = Encoder_Interface_Encode(encoder.get(), MR475, speech.data(), out.data(), 0);
    if (written > 0) clip.append(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(written));
  }
  return clip;
}

}  // namespace qvamr
