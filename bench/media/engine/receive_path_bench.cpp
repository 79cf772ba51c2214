// The voice receive path on 127.0.0.1, in packets per second: what oRTP's own queue hands back
// (the path before the tap) against the tap the transport reads through now. Each iteration a
// plain socket sends a burst of 32 RTP packets of 160 bytes and the receiver reads them all;
// "packets_per_second" is the figure to compare (the sending costs the same in both rows).

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include <ortp/ortp.h>

#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/transport/rtp_transport.h"
#include "media/testing/free_ports.h"

namespace {

constexpr int kBurst = 32;
constexpr int kPayloadBytes = 160;
constexpr int kMaxReads = 100000;  // a burst that never fully arrives ends the row

// Sends through an unbound UDP socket to a port on 127.0.0.1. The sequence number and timestamp
// carry over from one burst to the next, so the receiver sees a single unbroken RTP stream.
class BurstSender {
 public:
  explicit BurstSender(int port) : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
    to_.sin_family = AF_INET;
    to_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to_.sin_port = htons(static_cast<uint16_t>(port));
  }
  ~BurstSender() { close(fd_); }
  void send() {
    const std::vector<uint8_t> payload(kPayloadBytes, 0x55);
    // A packet moves the timestamp on by its 160 payload bytes, so a burst moves it by 32 * 160 =
    // 5120. The 16-bit sequence number starts at 1000 and wraps from 65535 to 0.
    for (int i = 0; i < kBurst; ++i, ++sequence_, timestamp_ += kPayloadBytes) {
      // Payload type 0 is the one both receivers below are set up for.
      const auto packet =
          mediaengine::buildRtpPacket(0, false, sequence_, timestamp_, 0x1234, payload.data(), payload.size());
      sendto(fd_, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_);
    }
  }

 private:
  int fd_;
  sockaddr_in to_{};
  uint16_t sequence_ = 1000;
  uint32_t timestamp_ = 0;
};

// The receive path before the tap: oRTP's queue, each packet it returns copied out.
class OrtpQueueReceiver {
 public:
  explicit OrtpQueueReceiver(int port) : profile_(rtp_profile_new("bench")), session_(rtp_session_new(RTP_SESSION_RECVONLY)) {
    PayloadType* entry = payload_type_new();
    entry->type = PAYLOAD_AUDIO_CONTINUOUS;
    entry->clock_rate = 8000;
    entry->channels = 1;
    entry->mime_type = ortp_strdup("x-channel-audio");
    rtp_profile_set_payload(profile_, 0, entry);
    // With scheduling and blocking off, a read that finds nothing returns null at once, which is
    // what ends the loop in receive().
    rtp_session_set_scheduling_mode(session_, FALSE);
    rtp_session_set_blocking_mode(session_, FALSE);
    rtp_session_set_reuseaddr(session_, FALSE);
    rtp_session_set_profile(session_, profile_);
    // Without the jitter buffer, packets are not held back until their timestamp is due.
    rtp_session_enable_jitter_buffer(session_, FALSE);
    rtp_session_enable_adaptive_jitter_compensation(session_, FALSE);
    rtp_session_enable_rtcp(session_, TRUE);
    rtp_session_set_payload_type(session_, 0);
    // A constructor cannot return a result, so a failed bind is remembered here; callers check
    // bound() before they use the receiver.
    bound_ = rtp_session_set_local_addr(session_, "127.0.0.1", port, port + 1) == 0;
  }
  ~OrtpQueueReceiver() {
    // The session refers to the profile, so the session goes first.
    rtp_session_destroy(session_);
    rtp_profile_destroy(profile_);
  }
  bool bound() const { return bound_; }
  void receive(std::vector<mediaengine::RtpPacket>& packets) {
    // Takes one packet a turn until none is left and appends to the vector without clearing it.
    while (mblk_t* packet = rtp_session_recvm_with_ts(session_, ++clock_)) {
      mediaengine::RtpPacket out;
      out.payloadType = static_cast<uint8_t>(rtp_get_payload_type(packet));
      out.marker = rtp_get_markbit(packet) != 0;
      out.sequence = rtp_get_seqnumber(packet);
      out.timestamp = rtp_get_timestamp(packet);
      out.ssrc = rtp_get_ssrc(packet);
      unsigned char* payload = nullptr;
      const int payloadBytes = rtp_get_payload(packet, &payload);
      // The payload pointer leads into the packet itself, so the bytes are copied, and the size
      // below is read, before freemsg() releases it.
      if (payloadBytes > 0 && payload) out.payload.assign(payload, payload + payloadBytes);
      out.packetBytes = msgdsize(packet);
      freemsg(packet);
      packets.push_back(std::move(out));
    }
  }

 private:
  RtpProfile* profile_;
  RtpSession* session_;
  uint32_t clock_ = 0;
  bool bound_ = false;
};

// Works with either receiver through its receive(). It relies on receive() adding to the vector,
// because a burst may come in over several calls.
template <typename Receiver>
void receiveBursts(benchmark::State& state, Receiver& receiver, BurstSender& sender) {
  std::vector<mediaengine::RtpPacket> packets;
  int64_t received = 0;
  for (auto _ : state) {
    sender.send();
    packets.clear();
    // Polls until all 32 packets are in; the cap keeps a lost packet from holding the loop
    // forever.
    for (int reads = 0; packets.size() < kBurst && reads < kMaxReads; ++reads) receiver.receive(packets);
    if (packets.size() < kBurst) {
      state.SkipWithError("a burst did not arrive");
      return;
    }
    received += static_cast<int64_t>(packets.size());
  }
  // kIsRate divides the total by the elapsed time, which is wall time because both rows are
  // registered with UseRealTime().
  state.counters["packets_per_second"] = benchmark::Counter(static_cast<double>(received), benchmark::Counter::kIsRate);
}

void BM_ReceivePathOrtpQueue(benchmark::State& state) {
  // oRTP has to be initialised before the receiver creates its session.
  ortp_init();
  ortp_set_log_level_mask(nullptr, ORTP_FATAL);
  const int port = freeEvenPortPair();
  OrtpQueueReceiver receiver(port);
  if (!receiver.bound()) {
    state.SkipWithError("no loopback ports");
    return;
  }
  // The receiver is already bound, so the first burst has a socket to land in.
  BurstSender sender(port);
  receiveBursts(state, receiver, sender);
}
BENCHMARK(BM_ReceivePathOrtpQueue)->UseRealTime();

void BM_ReceivePathTap(benchmark::State& state) {
  mediaengine::RtpTransport receiver({{0, 8000}});
  const int port = freeEvenPortPair();
  if (receiver.bind("127.0.0.1", port, port + 1) != 0) {
    state.SkipWithError("no loopback ports");
    return;
  }
  BurstSender sender(port);
  receiveBursts(state, receiver, sender);
}
BENCHMARK(BM_ReceivePathTap)->UseRealTime();

}  // namespace
