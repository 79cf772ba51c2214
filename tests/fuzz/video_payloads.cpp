// Video datagrams as a video channel reads them: RTP headers, H.264 (single, STAP-A, FU-A) and
// VP8 payloads as far as the decoders, RTCP feedback and reports, conference answers. The first
// byte splits the input into packets of up to 64 bytes; 0xff makes the rest one datagram.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/engine/rtp_video/frame_assembler.h"
#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/rtp_video/rtcp_feedback.h"
#include "media/engine/rtp_video/rtcp_reports.h"
#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/rtp_video/vp8_rtp.h"
#include "media/engine/video/video_channel.h"
#include "media/engine/video_coding/h264_decoder.h"
#include "media/engine/video_coding/vp8_codec.h"

namespace {

class DropPictures final : public mediaengine::DecodedImageCallback {
 public:
  int Decoded(mediaengine::I420Frame&) override { return 0; }
};

// A receiver's decoders at the size of a call; both refuse pictures far larger than that.
struct Decoders {
  Decoders() {
    mediaengine::VideoCodec codec;
    codec.width = 352;
    codec.height = 288;
    codec.maxFramerate = 15;
    vp8.InitDecode(&codec, 1);
    h264.InitDecode(&codec, 1);
    vp8.RegisterDecodeCompleteCallback(&sink);
    h264.RegisterDecodeCompleteCallback(&sink);
  }
  static void decode(mediaengine::VideoDecoder& decoder, std::vector<uint8_t> bytes) {
    if (bytes.empty()) return;
    mediaengine::EncodedImage image;
    image.buffer = bytes.data();
    image.length = image.size = bytes.size();
    decoder.Decode(image, false, nullptr, nullptr, 0);
  }
  DropPictures sink;
  mediaengine::Vp8Decoder vp8;
  tolvanewebrtc::H264Decoder h264;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] == 0xff ? size - 1 : 1 + data[0] % 64;
  mediaengine::H264RtpParser parser;
  size_t pendingBytes = 0;
  Decoders decoders;
  mediaengine::FrameAssembler assembler;
  for (size_t at = 1; at < size; at += piece) {
    const size_t length = at + piece <= size ? piece : size - at;
    const uint8_t* p = data + at;
    // A unit rebuilt from FU-A fragments holds every fragment since the start one, so its bound
    // counts all payload bytes fed while fragments were pending, not just the end fragment's.
    const size_t fed = (parser.hasPendingFragments() ? pendingBytes : 0) + length;
    mediaengine::H264Unit unit;
    if (parser.parse(p, length, unit) && unit.bytes.size() > 2 * fed + 8) std::abort();
    pendingBytes = parser.hasPendingFragments() ? fed : 0;
    mediaengine::Vp8PayloadInfo vp8;
    if (mediaengine::parseVp8Descriptor(p, length, vp8) && vp8.headerBytes >= length) std::abort();
    (void)mediaengine::h264PayloadStartsPicture(p, length);
    (void)mediaengine::h264PayloadStartsKeyFrame(p, length);
    (void)mediaengine::h264PayloadMayStartKeyFrame(p, length);
    mediaengine::RtpPacket packet;
    if (mediaengine::parseRtpPacket(p, length, packet)) {
      if (packet.payload.size() > length) std::abort();
      mediaengine::Vp8PayloadInfo info;
      if (mediaengine::parseVp8Descriptor(packet.payload.data(), packet.payload.size(), info))
        Decoders::decode(decoders.vp8, std::vector<uint8_t>(packet.payload.begin() + static_cast<long>(info.headerBytes),
                                                            packet.payload.end()));
      mediaengine::H264RtpParser frameParser;
      mediaengine::H264Unit frameUnit;
      if (frameParser.parse(packet.payload.data(), packet.payload.size(), frameUnit))
        Decoders::decode(decoders.h264, frameUnit.bytes);
      mediaengine::AssembledPacket assembled;
      assembled.marker = packet.marker;
      assembled.timestamp = packet.timestamp;
      assembled.frameStart = assembled.keyStart = packet.payloadType & 1;
      assembled.keyCandidate = packet.payloadType & 2;
      assembled.payload = packet.payload;
      const double now = 0.001 * static_cast<double>(at);  // a millisecond a byte
      assembled.arrival = now;
      assembler.insert(packet.sequence, std::move(assembled));
      mediaengine::AssembledFrame frame;
      while (assembler.pop(frame, now)) {
      }
      (void)assembler.missing(100);
      (void)assembler.lost(100, now);
    }
  }
  (void)mediaengine::parseRtcpFeedback(data, size);
  (void)mediaengine::parseRtcpReports(data, size);
  int status = 0, payloadType = 0;
  (void)mediaengine::parseConferenceAnswer(data, size, status, payloadType);
  return 0;
}
