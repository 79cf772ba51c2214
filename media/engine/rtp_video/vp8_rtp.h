#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// VP8 over RTP (RFC 7741): a 4-byte descriptor (X, S, partition 0; I with a 15-bit picture id)
// before each piece of the frame.
namespace mediaengine {

constexpr size_t kVp8DescriptorBytes = 4;
constexpr size_t kVp8MaxRtpPayload = 1400;

using Vp8Emit = std::function<void(const uint8_t* payload, size_t length, bool marker)>;
void packetizeVp8(const uint8_t* frame, size_t size, uint16_t pictureId, const Vp8Emit& emit);

struct Vp8PayloadInfo {
  bool startOfFrame = false;  // S set on partition 0
  bool keyFrame = false;      // only known on the start of a frame
  size_t headerBytes = 0;     // descriptor length
};
// False when the descriptor is cut short.
bool parseVp8Descriptor(const uint8_t* payload, size_t length, Vp8PayloadInfo& info);

}  // namespace mediaengine
