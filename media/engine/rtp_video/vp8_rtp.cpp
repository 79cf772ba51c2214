/*
 * Cuts VP8 frames into RTP payloads with a fixed 4-byte descriptor, and reads descriptors of any
 * length the format allows to find where the VP8 data begins.
 */
#include "media/engine/rtp_video/vp8_rtp.h"

#include <algorithm>
#include <cstring>

namespace mediaengine {

void packetizeVp8(const uint8_t* frame, size_t size, uint16_t pictureId, const Vp8Emit& emit) {
  uint8_t packet[kVp8MaxRtpPayload];
  const size_t room = kVp8MaxRtpPayload - kVp8DescriptorBytes;
  // Each piece holds up to 1396 bytes, so a 3000-byte frame goes out as 1396, 1396 and 208, the
  // last with the marker. An empty frame emits nothing.
  for (size_t offset = 0; offset < size;) {
    const size_t take = std::min(room, size - offset);
    packet[0] = static_cast<uint8_t>(0x80 | (offset == 0 ? 0x10 : 0));  // X, S, PID 0
    packet[1] = 0x80;                                                   // I
    packet[2] = static_cast<uint8_t>(0x80 | ((pictureId >> 8) & 0x7F));  // M: 15 bits
    packet[3] = static_cast<uint8_t>(pictureId);
    std::memcpy(packet + kVp8DescriptorBytes, frame + offset, take);
    offset += take;
    emit(packet, take + kVp8DescriptorBytes, offset == size);
  }
}

bool parseVp8Descriptor(const uint8_t* payload, size_t length, Vp8PayloadInfo& info) {
  info = Vp8PayloadInfo{};
  if (!payload || length < 1) return false;
  size_t at = 1;
  if (payload[0] & 0x80) {  // X
    if (length < 2) return false;
    const uint8_t extension = payload[1];
    at = 2;
    if (extension & 0x80) {  // I
      if (at >= length) return false;
      // The picture id's top bit tells whether it takes two bytes or one.
      at += (payload[at] & 0x80) ? 2 : 1;
    }
    if (extension & 0x40) ++at;           // L
    // T and K share a single byte, so either or both add one.
    if (extension & 0x30) ++at;           // T or K
  }
  // At least one byte of VP8 data must follow, because its lowest bit is read below; that bit is 0
  // on a key frame.
  if (at >= length) return false;
  info.headerBytes = at;
  info.startOfFrame = (payload[0] & 0x10) && (payload[0] & 0x0F) == 0;
  info.keyFrame = info.startOfFrame && (payload[at] & 0x01) == 0;
  return true;
}

}  // namespace mediaengine
