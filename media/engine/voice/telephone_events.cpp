/*
 * Sends a DTMF key as a run of four-byte RTP event payloads, and separately mixes its two tones
 * into PCM blocks. In both classes a start call sets the state, replacing any event in progress,
 * and repeated calls use it up. Time is counted in samples at 8000 per second, so 100 ms is 800.
 */
#include "media/engine/voice/telephone_events.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mediaengine {
namespace {

constexpr int kEventRate = 8000;
constexpr char kEventCharacters[] = "0123456789*#ABCDF";

// Row and column frequencies of keys 0-9, *, #, A-D.
struct ToneFrequencies {
  double low, high;
};
constexpr ToneFrequencies kDtmfFrequencies[16] = {
    {941, 1336}, {697, 1209}, {697, 1336}, {697, 1477}, {770, 1209}, {770, 1336},
    {770, 1477}, {852, 1209}, {852, 1336}, {852, 1477}, {941, 1209}, {941, 1477},
    {697, 1633}, {770, 1633}, {852, 1633}, {941, 1633}};

}  // namespace

bool TelephoneEventSender::start(int code, int lengthMs, int attenuationDb, uint32_t timestamp) {
  if (code < 0 || code > 15 || lengthMs <= 0) return false;
  active_ = true;
  code_ = code;
  // The clamp keeps the volume within six bits, clear of the end bit that next puts in the same
  // byte.
  volume_ = std::clamp(attenuationDb, 0, 63);
  lengthSamples_ = lengthMs * kEventRate / 1000;
  durationSamples_ = 0;
  endPacketsSent_ = 0;
  timestamp_ = timestamp;
  return true;
}

// The duration grows by one packet interval per call up to the event's length, then stays there
// while the end packets repeat. The marker is set only on the first packet.
bool TelephoneEventSender::next(uint8_t payload[4], bool& marker) {
  if (!active_) return false;
  marker = durationSamples_ == 0;
  bool end = false;
  if (durationSamples_ < lengthSamples_) {
    durationSamples_ = std::min(lengthSamples_, durationSamples_ + kPacketMs * kEventRate / 1000);
    // The last growing packet already carries the end bit: the three end packets repeat it.
    end = durationSamples_ >= lengthSamples_;
    if (end) ++endPacketsSent_;
  } else {
    end = true;
    ++endPacketsSent_;
  }
  payload[0] = static_cast<uint8_t>(code_);
  payload[1] = static_cast<uint8_t>((end ? 0x80 : 0) | volume_);
  // The duration field has 16 bits, so a longer event stays at 65535 instead of wrapping.
  const int duration = std::min(durationSamples_, 0xFFFF);
  payload[2] = static_cast<uint8_t>(duration >> 8);
  payload[3] = static_cast<uint8_t>(duration & 0xFF);
  if (endPacketsSent_ >= kEndPackets) active_ = false;
  return true;
}

std::optional<char> telephoneEventCharacter(int event) {
  if (event >= 0 && event <= 16) return kEventCharacters[event];
  // Event 17 is known but has no printable character, which differs from the empty result for
  // unknown events.
  if (event == 17) return '\0';
  return std::nullopt;
}

bool DtmfTonePlayer::play(int code, int lengthMs, int attenuationDb) {
  if (code < 0 || code > 15 || lengthMs <= 0) return false;
  low_ = kDtmfFrequencies[code].low;
  high_ = kDtmfFrequencies[code].high;
  // Each of the two tones at -attenuation dBm0-ish: full scale halved per tone.
  amplitude_ = 16000.0 * std::pow(10.0, -std::max(attenuationDb, 0) / 20.0);
  position_ = 0;
  remaining_ = lengthMs * kEventRate / 1000;
  return true;
}

// The position carries over between blocks, so the sines continue without a jump. A tone ending
// inside a block leaves the remaining samples unchanged.
void DtmfTonePlayer::addTo(int16_t* block, int samples) {
  for (int i = 0; i < samples && remaining_ > 0; ++i, ++position_, --remaining_) {
    const double t = static_cast<double>(position_) / kEventRate;
    const double tone = amplitude_ * (std::sin(2.0 * std::numbers::pi * low_ * t) +
                                      std::sin(2.0 * std::numbers::pi * high_ * t)) / 2.0;
    block[i] = static_cast<int16_t>(std::clamp(block[i] + tone, -32768.0, 32767.0));
  }
}

}  // namespace mediaengine
