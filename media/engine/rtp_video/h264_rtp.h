#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// H.264 over RTP (RFC 6184): the send side cuts NAL units into single-NAL and FU-A payloads of
// at most 1400 bytes; the receive side turns single-NAL, STAP-A and FU-A payloads back into NAL
// units in byte-stream form (start code 00 00 00 01 before each unit).
namespace mediaengine {

constexpr size_t kH264MaxRtpPayload = 1400;
constexpr size_t kH264FuaFragmentBytes = kH264MaxRtpPayload - 2;
constexpr uint8_t kH264NalStapA = 24;
constexpr uint8_t kH264NalFuA = 28;

// Cuts the NAL units of one picture into RTP payloads. The payload handed to the callback lives
// in the packetiser's one buffer until the callback returns.
class H264Packetizer {
 public:
  using Emit = std::function<void(const uint8_t* payload, size_t length, bool marker)>;
  // nal: the unit from its header byte on, without start code or size prefix. The marker is set
  // only on the last payload of the picture's last unit.
  void packetize(const uint8_t* nal, size_t size, bool lastOfPicture, const Emit& emit);

 private:
  uint8_t buffer_[kH264MaxRtpPayload] = {};
};

// What one parsed payload gives.
struct H264Unit {
  bool key = false;  // IDR, SPS or PPS
  bool nonReference = false;
  uint8_t nri = 0;
  uint8_t nalType = 0;  // 28 for a unit rebuilt from FU-A fragments
  uint8_t header = 0;
  std::vector<uint8_t> bytes;  // 00 00 00 01 + the unit, emulation bytes inserted
};

// Parses received payloads one by one, in sequence order; keeps the FU-A fragments between the
// start and the end fragment of a unit.
class H264RtpParser {
 public:
  // True when a complete unit was produced. False for a dropped or malformed payload and for
  // every FU-A fragment before the end fragment.
  bool parse(const uint8_t* payload, size_t length, H264Unit& unit);
  bool hasPendingFragments() const { return fragmenting_; }
  void reset();

 private:
  bool parseStapA(const uint8_t* payload, size_t length, H264Unit& unit);
  bool parseFuA(const uint8_t* payload, size_t length, H264Unit& unit);
  bool fragmenting_ = false;
  std::vector<uint8_t> fragments_;  // the rebuilt unit so far, header byte first
};

// Appends 00 00 00 01 and the unit (header byte first), inserting an emulation byte wherever two
// zero bytes are followed by a byte below 3; the last three bytes are copied as they are. A unit
// that already begins with 00 00 00 01 is copied unchanged.
void appendH264ByteStream(const uint8_t* nal, size_t size, std::vector<uint8_t>& out);

// The receive step's header fields for one parsed unit.
struct H264ReceiveHeader {
  int frameType = 0;  // 3 key, 4 delta, 0 empty
  bool firstPacket = false;
  bool fromFuA = false;
};
H264ReceiveHeader h264ReceiveHeader(const H264Unit& unit);

// Whether this payload begins a picture: an access unit delimiter, SEI or parameter set, or the
// first slice (first macroblock 0), as a single unit, the first unit of a STAP-A or an FU-A
// start fragment.
bool h264PayloadStartsPicture(const uint8_t* payload, size_t length);
// Whether this payload begins a picture and carries an SPS or an IDR slice (in a STAP-A, any of
// its units): a key frame can be decoded from here. It may follow units its picture needs (an
// IDR slice its parameter sets); it begins the key frame for sure when its first unit is an
// access unit delimiter or an SPS, before which nothing of its picture goes.
bool h264PayloadMayStartKeyFrame(const uint8_t* payload, size_t length);
bool h264PayloadStartsKeyFrame(const uint8_t* payload, size_t length);

}  // namespace mediaengine
