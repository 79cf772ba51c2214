// Video datagrams as a video channel reads them: RTP headers, H.264 (single, STAP-A, FU-A) and
// VP8 payloads, RTCP feedback, conference answers. The first byte splits the input into packets.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/engine/rtp_video/frame_assembler.h"
#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/rtp_video/rtcp_feedback.h"
#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/rtp_video/vp8_rtp.h"
#include "media/engine/video/video_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 64;
  mediaengine::H264RtpParser parser;
  mediaengine::FrameAssembler assembler;
  for (size_t at = 1; at < size; at += piece) {
    const size_t length = at + piece <= size ? piece : size - at;
    const uint8_t* p = data + at;
    mediaengine::H264Unit unit;
    if (parser.parse(p, length, unit) && unit.bytes.size() > 2 * length + 8) std::abort();
    mediaengine::Vp8PayloadInfo vp8;
    if (mediaengine::parseVp8Descriptor(p, length, vp8) && vp8.headerBytes >= length) std::abort();
    (void)mediaengine::h264PayloadStartsPicture(p, length);
    mediaengine::RtpPacket packet;
    if (mediaengine::parseRtpPacket(p, length, packet)) {
      if (packet.payload.size() > length) std::abort();
      mediaengine::AssembledPacket assembled;
      assembled.marker = packet.marker;
      assembled.frameStart = assembled.keyStart = packet.payloadType & 1;
      assembled.payload = packet.payload;
      assembler.insert(packet.sequence, std::move(assembled));
      mediaengine::AssembledFrame frame;
      while (assembler.pop(frame)) {
      }
      (void)assembler.missing(100);
    }
  }
  (void)mediaengine::parseRtcpFeedback(data, size);
  int status = 0, payloadType = 0;
  (void)mediaengine::parseConferenceAnswer(data, size, status, payloadType);
  return 0;
}
