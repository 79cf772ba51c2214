#pragma once

#include <cstdint>
#include <optional>

namespace mediaengine {

// RFC 4733 telephone events as the voice channel sends them: one packet every 20 ms while the
// event lasts (marker on the first, the duration growing), then three end packets, all with
// the time stamp of the event's start.
class TelephoneEventSender {
 public:
  static constexpr int kPacketMs = 20;
  static constexpr int kEndPackets = 3;

  // Starts an event; false for a code outside 0-15 or a non-positive length.
  bool start(int code, int lengthMs, int attenuationDb, uint32_t timestamp);
  bool active() const { return active_; }
  uint32_t timestamp() const { return timestamp_; }
  // The next 4-byte payload; marker set on the event's first packet. False when done.
  bool next(uint8_t payload[4], bool& marker);

 private:
  bool active_ = false;
  int code_ = 0;
  int volume_ = 0;
  int lengthSamples_ = 0;
  int durationSamples_ = 0;
  int endPacketsSent_ = 0;
  uint32_t timestamp_ = 0;
};

// The character of a received event number: 0-16 through "0123456789*#ABCDF", 17 a zero byte,
// none above.
std::optional<char> telephoneEventCharacter(int event);

// The dual tones of DTMF digits 0-15, added into 10 ms blocks at 8000 Hz.
class DtmfTonePlayer {
 public:
  bool play(int code, int lengthMs, int attenuationDb);
  bool playing() const { return remaining_ > 0; }
  void addTo(int16_t* block, int samples);

 private:
  double low_ = 0.0, high_ = 0.0, amplitude_ = 0.0;
  int position_ = 0;
  int remaining_ = 0;
};

}  // namespace mediaengine
