// Voice datagrams from the peer: every receive decoder of the voice engine on the raw bytes, the
// AMR payload reader with exactly the room its callers give it, and the bytes as the voice
// transport reads them: an RTP header, RTCP feedback and the report block on its stream.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "media/engine/codecs/amr_interface.h"
#include "media/engine/rtp_video/rtcp_feedback.h"
#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/transport/rtp_transport.h"
#include "media/engine/voice/audio_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > 1500) return 0;  // larger than any datagram the channel reads
  mediaengine::RtpPacket header;
  size_t payloadBegin = 0, payloadEnd = 0;
  if (mediaengine::parseRtpHeader(data, size, header, payloadBegin, payloadEnd) &&
      (payloadBegin > payloadEnd || payloadEnd > size))
    std::abort();
  (void)mediaengine::parseRtcpFeedback(data, size);
  // Taken as our stream: what stands where a sender or receiver report has its first block.
  const size_t blockAt = size >= 2 && data[1] == 200 ? 28 : 8;
  uint32_t ssrc = 0;
  for (size_t at = blockAt; at < blockAt + 4 && at < size; ++at) ssrc = (ssrc << 8) | data[at];
  (void)mediaengine::peerReportIn(data, size, ssrc);
  for (const mediaengine::CodecInst& codec : mediaengine::listedAudioCodecs()) {
    auto decoder = mediaengine::makeAudioDecoder(codec);
    if (!decoder) continue;
    std::vector<int16_t> samples;
    decoder->decode(data, size, samples);
  }
  if (size >= 2) {
    AmrDecInst* decoder = nullptr;
    if (AmrInterface_CreateDecoder(&decoder) != 0) return 0;
    std::vector<int16_t> samples(((size - 1) / 6 + 1) * kAmrFrameSamples);
    const int16_t decoded =
        AmrInterface_Decode(decoder, data, static_cast<int16_t>(size), samples.data(), nullptr);
    if (decoded > 0 && static_cast<std::size_t>(decoded) > samples.size()) std::abort();
    AmrInterface_FreeDecoder(decoder);
  }
  return 0;
}
