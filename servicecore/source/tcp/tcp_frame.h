#pragma once

#include <cstddef>
#include <cstdint>

// Frames of the link, both ways: a base-128 varint length (1 to 10 bytes, least significant
// group first, bit 7 set on every byte but the last), then that many bytes of envelope. The
// length is the low 32 bits of the groups, read as a signed number. A length of 0 is one
// heartbeat unit; the client's heartbeat is two of them.

constexpr int32_t kTcpFrameMaxLength = 1048576;  // 1 MiB; this length itself is accepted
constexpr int kTcpFrameMaxHead = 10;

// What the bytes at the front of a receive buffer hold. The scan never reads past `count` and
// never trusts the length: a frame is reported only once all of it is there.
struct TcpFrameItem {
  enum Kind {
    kNeedMore,   // the length or the envelope is still incomplete: wait for more bytes
    kHeartbeat,  // a zero length (headSize bytes, one for the usual 0x00)
    kFrame,      // a whole frame of headSize + length bytes
    kBadLength,  // a length below 0 or above kTcpFrameMaxLength, or a varint longer than 10 bytes
  };
  Kind kind = kNeedMore;
  int32_t headSize = 0;  // bytes of the varint; 0 while the varint itself is incomplete
  int32_t length = 0;    // the envelope length it gives, once headSize is known
  // Bytes the item takes at the front of the buffer.
  int32_t size() const { return headSize + length; }
};

TcpFrameItem tcp_frame_next(const uint8_t* bytes, std::size_t count);
