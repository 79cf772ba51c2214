/*
 * Carries one RTP stream each way over an oRTP session, with oRTP doing the socket reads and the
 * RTCP reports. A modifier on the RTP side copies each datagram into the session's inbox as it is
 * read; receive makes packets from that inbox and discards what oRTP's own queue returns. send
 * stores every packet in the history, and readRtcpEvents, run by both send and receive, resends
 * from it what the peer reports missing. RTCP is therefore handled only while one of these two is
 * being called.
 */
#include "media/engine/transport/rtp_transport.h"

#include <sys/socket.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include <ortp/ortp.h>

#include "media/engine/rtp_video/rtcp_feedback.h"
#include "media/engine/rtp_video/rtcp_reports.h"
#include "media/engine/rtp_video/video_rtp_socket.h"

namespace mediaengine {
namespace {

constexpr int kRtcpReportIntervalMs = 500;

void initOrtpOnce() {
  static std::once_flag once;
  // The library's setup is global, so transports made at the same time wait here until the first
  // one has finished it.
  std::call_once(once, [] {
    ortp_init();
    // oRTP logs every late or odd packet; the engine reports what matters itself.
    ortp_set_log_level_mask(ORTP_LOG_DOMAIN, ORTP_FATAL);
    ortp_set_log_level_mask(nullptr, ORTP_FATAL);
  });
}

}  // namespace

// A datagram as the tap saw it, with the kernel's receive stamp that oRTP read along with it.
struct TappedDatagram {
  std::vector<uint8_t> bytes;
  timespec received{};
};

// The oRTP objects of one transport. The tap holds a pointer to inbox, so this struct must stay at
// one address for as long as the tap is installed.
struct RtpTransport::Session {
  RtpSession* rtp = nullptr;
  RtpProfile* profile = nullptr;
  OrtpEvQueue* events = nullptr;
  RtpTransportModifier* tap = nullptr;
  std::vector<TappedDatagram> inbox;  // datagrams the tap saw, oldest first
};

namespace {

// Copies each datagram as oRTP reads it from the RTP socket and lets oRTP go on with it.
int tapReceived(RtpTransportModifier* tap, mblk_t* message) {
  // The tap's data pointer is the inbox set in the constructor; the two types must stay in step,
  // as the cast checks nothing.
  auto& inbox = *static_cast<std::vector<TappedDatagram>*>(tap->data);
  auto& datagram = inbox.emplace_back();
  datagram.received.tv_sec = message->timestamp.tv_sec;
  // oRTP keeps microseconds, while a timespec counts nanoseconds.
  datagram.received.tv_nsec = message->timestamp.tv_usec * 1000;
  datagram.bytes.reserve(msgdsize(message));
  // A message may be a chain of blocks, and the inbox needs the datagram in one piece.
  for (const mblk_t* part = message; part; part = part->b_cont)
    datagram.bytes.insert(datagram.bytes.end(), part->b_rptr, part->b_wptr);
  // The full size tells oRTP to carry on with the datagram unchanged.
  return static_cast<int>(datagram.bytes.size());
}

// Outgoing packets pass through as they are; the returned size lets oRTP send them.
int tapSent(RtpTransportModifier*, mblk_t* message) { return static_cast<int>(msgdsize(message)); }

void tapDestroyed(RtpTransportModifier* tap) { ortp_free(tap); }

}  // namespace

// Looks for the report block about our own stream, since a compound packet may also report on
// others.
std::optional<PeerReport> peerReportIn(const uint8_t* data, size_t length, uint32_t ssrc) {
  std::optional<PeerReport> found;
  for (const RtcpReportBlock& block : parseRtcpReports(data, length).blocks) {
    if (block.ssrc != ssrc) continue;
    // The search goes on after a match, so the last block for this SSRC wins.
    found = PeerReport{true, block.fractionLost, block.cumulativeLost, block.extendedMax,
                       block.jitter};
  }
  return found;
}

RtpTransport::RtpTransport(const std::vector<std::pair<int, int>>& payloadClockRates)
    : session_(std::make_unique<Session>()) {
  initOrtpOnce();
  session_->profile = rtp_profile_new("channel");
  for (const auto& [payloadType, clockRate] : payloadClockRates) {
    // Plain audio entries only: oRTP diverts a payload it knows as telephone-event.
    PayloadType* entry = payload_type_new();
    entry->type = PAYLOAD_AUDIO_CONTINUOUS;
    entry->clock_rate = clockRate;
    entry->channels = 1;
    // The string is allocated by oRTP's own function, because the library frees it along with the
    // payload type.
    entry->mime_type = ortp_strdup("x-channel-audio");
    rtp_profile_set_payload(session_->profile, payloadType, entry);
  }
  RtpSession* rtp = rtp_session_new(RTP_SESSION_SENDRECV);
  rtp_session_set_scheduling_mode(rtp, FALSE);
  // Reads must return at once when nothing waits, or the loop in receive would stall its caller.
  rtp_session_set_blocking_mode(rtp, FALSE);
  rtp_session_set_reuseaddr(rtp, FALSE);
  rtp_session_set_profile(rtp, session_->profile);
  rtp_session_enable_jitter_buffer(rtp, FALSE);
  // Otherwise oRTP moves the time stamps it hands back; playout places sound by them.
  rtp_session_enable_adaptive_jitter_compensation(rtp, FALSE);
  rtp_session_set_symmetric_rtp(rtp, FALSE);
  rtp_session_enable_rtcp(rtp, TRUE);
  rtp_session_set_rtcp_report_interval(rtp, kRtcpReportIntervalMs);
  if (!payloadClockRates.empty()) rtp_session_set_payload_type(rtp, payloadClockRates.front().first);
  // The cast keeps the low 16 bits, so the stream starts at a random sequence number.
  rtp_session_set_seq_number(rtp, static_cast<uint16_t>(randomRtpValue()));
  session_->events = ortp_ev_queue_new();
  rtp_session_register_event_queue(rtp, session_->events);
  RtpTransportModifier* tap = ortp_new0(RtpTransportModifier, 1);
  // The inbox lives in the heap-allocated session, so this pointer stays good until the destructor
  // removes the tap.
  tap->data = &session_->inbox;
  tap->t_process_on_receive = tapReceived;
  tap->t_process_on_send = tapSent;
  tap->t_destroy = tapDestroyed;
  ::RtpTransport* rtpSide = nullptr;
  rtp_session_get_transports(rtp, &rtpSide, nullptr);
  // Only the RTP side gets the tap; RTCP arrives through the event queue instead.
  meta_rtp_transport_append_modifier(rtpSide, tap);
  session_->tap = tap;
  session_->rtp = rtp;
}

RtpTransport::~RtpTransport() {
  ::RtpTransport* rtpSide = nullptr;
  rtp_session_get_transports(session_->rtp, &rtpSide, nullptr);
  // Teardown runs against the order of setup: the tap and the event queue are detached while the
  // session still exists, and the profile goes last because the session refers to it.
  meta_rtp_transport_remove_modifier(rtpSide, session_->tap);
  tapDestroyed(session_->tap);
  rtp_session_unregister_event_queue(session_->rtp, session_->events);
  ortp_ev_queue_destroy(session_->events);
  rtp_session_destroy(session_->rtp);
  rtp_profile_destroy(session_->profile);
}

int RtpTransport::bind(const std::string& address, int rtpPort, int rtcpPort) {
  if (rtpPort <= 0 || rtpPort > 65535 || rtcpPort < 0 || rtcpPort > 65535) return -1;
  // An RTCP port of 0 means the port after the RTP one, so 5004 is paired with 5005.
  if (rtp_session_set_local_addr(session_->rtp, address.c_str(), rtpPort,
                                 rtcpPort > 0 ? rtcpPort : rtpPort + 1) < 0)
    return -1;
  bound_ = true;
  return 0;
}

int RtpTransport::setDestination(const std::string& address, int rtpPort, int rtcpPort) {
  if (address.empty() || rtpPort <= 0 || rtpPort > 65535 || rtcpPort < 0 || rtcpPort > 65535)
    return -1;
  if (rtp_session_set_remote_addr_full(session_->rtp, address.c_str(), rtpPort, address.c_str(),
                                       rtcpPort > 0 ? rtcpPort : rtpPort + 1) < 0)
    return -1;
  hasDestination_ = true;
  return 0;
}

int RtpTransport::send(uint8_t payloadType, bool marker, uint32_t timestamp,
                       const uint8_t* payload, size_t length) {
  if (!hasDestination_) return -1;
  RtpSession* rtp = session_->rtp;
  // Kept as it goes on the wire, also when the impairment loses it: the peer may ask for it.
  const uint16_t sequence = rtp->rtp.snd_seq;
  // The copy is built with the number oRTP will use next, read before sending moves it on, so that
  // a resend carries the same header fields as the first transmission.
  history_.store(sequence, buildRtpPacket(payloadType, marker, sequence, timestamp, sendSsrc(),
                                          payload, length));
  // A packet dropped on purpose still uses up its sequence number, so the peer sees a gap and can
  // ask for it. The result is 0, not a failure.
  if (impairment_ && impairment_(payloadType, sequence)) {
    ++rtp->rtp.snd_seq;
    return 0;
  }
  mblk_t* packet = rtp_session_create_packet(rtp, RTP_FIXED_HEADER_SIZE, payload, length);
  if (!packet) return -1;
  rtp_set_payload_type(packet, payloadType);
  rtp_set_markbit(packet, marker ? 1 : 0);
  // oRTP takes over the packet here and frees it, so it must not be touched afterwards.
  const int sent = rtp_session_sendm_with_ts(rtp, packet, timestamp);
  readRtcpEvents();
  return sent < 0 ? -1 : sent;
}

void RtpTransport::setNackHistory(bool nackOn) {
  history_.setCapacity(nackOn ? RtpPacketHistory::kPacketsWithNack
                              : RtpPacketHistory::kPacketsWithoutNack);
}

void RtpTransport::receive(std::vector<RtpPacket>& packets, const MediaClock& clock) {
  if (!bound_) return;
  RtpSession* rtp = session_->rtp;
  // oRTP reads the socket (through the tap) and keeps its statistics; what its queue hands back
  // is not what arrived, so it is dropped unread. oRTP skips the socket when asked twice for the
  // same time stamp.
  while (mblk_t* packet = rtp_session_recvm_with_ts(rtp, ++receiveClock_)) freemsg(packet);
  if (!session_->inbox.empty()) {
    // One reading serves the whole batch; the datagrams still get their own arrival times from
    // their kernel stamps.
    const MediaClock::Reading reading = clock.read();
    for (TappedDatagram& datagram : session_->inbox) {
      RtpPacket out;
      size_t begin = 0, end = 0;
      std::vector<uint8_t>& bytes = datagram.bytes;
      // Datagrams that are no valid RTP are skipped here, and the clear below removes them with
      // the rest.
      if (!parseRtpHeader(bytes.data(), bytes.size(), out, begin, end)) continue;
      // The datagram becomes the payload: no second copy.
      bytes.resize(end);
      // The tail is cut first because begin and end both count from the start of the datagram;
      // erasing the front first would make end wrong.
      bytes.erase(bytes.begin(), bytes.begin() + static_cast<long>(begin));
      out.payload = std::move(bytes);
      out.arrival = reading.arrival(datagram.received);
      packets.push_back(std::move(out));
    }
    session_->inbox.clear();
  }
  readRtcpEvents();
}

void RtpTransport::resend(const std::vector<uint16_t>& sequenceNumbers) {
  RtpSession* rtp = session_->rtp;
  // Resent packets go straight to the socket, past oRTP, so they keep their old sequence numbers
  // and do not advance its counter.
  const int socket = rtp_session_get_rtp_socket(rtp);
  if (socket < 0 || !hasDestination_) return;
  for (const uint16_t sequence : sequenceNumbers) {
    const std::vector<uint8_t>* packet = history_.find(sequence);
    // A number that has already left the history, or was never sent, is passed over.
    if (!packet) continue;
    const auto* to = reinterpret_cast<const sockaddr*>(&rtp->rtp.gs.rem_addr);
    if (::sendto(socket, packet->data(), packet->size(), 0, to, rtp->rtp.gs.rem_addrlen) > 0)
      ++resent_;
  }
}

void RtpTransport::readRtcpEvents() {
  // The queue is drained completely on each call, and events of other types are just destroyed.
  while (OrtpEvent* event = ortp_ev_queue_get(session_->events)) {
    if (ortp_event_get_type(event) == ORTP_EVENT_RTCP_PACKET_RECEIVED) {
      mblk_t* compound = ortp_event_get_data(event)->packet;
      if (compound) {
        ++rtcpPacketsReceived_;
        rtcpBytesReceived_ += msgdsize(compound);
        std::vector<uint8_t> bytes;
        // The blocks are joined first, as the parsers need the compound packet in contiguous
        // memory.
        for (const mblk_t* part = compound; part; part = part->b_cont)
          bytes.insert(bytes.end(), part->b_rptr, part->b_wptr);
        const RtcpFeedback feedback = parseRtcpFeedback(bytes.data(), bytes.size());
        // The requests are also added to nackedByPeer_, including those for packets the history no
        // longer holds.
        nackedByPeer_.insert(nackedByPeer_.end(), feedback.nacked.begin(), feedback.nacked.end());
        resend(feedback.nacked);
        // oRTP's report accessors trust the declared lengths: the bytes are walked here instead.
        if (const auto report = peerReportIn(bytes.data(), bytes.size(), sendSsrc()))
          peerReport_ = *report;
      }
    }
    // Each event taken from the queue is owned here, and its packet goes with it, so the bytes
    // must have been used by now.
    ortp_event_destroy(event);
  }
}

int RtpTransport::sendRtcp(const uint8_t* data, size_t length) {
  if (!hasDestination_ || !data || length == 0) return -1;
  mblk_t* packet = allocb(static_cast<int>(length), 0);
  if (!packet) return -1;
  std::memcpy(packet->b_wptr, data, length);
  // allocb returns an empty block; moving the write pointer is what makes the copied bytes count
  // as its content.
  packet->b_wptr += length;
  // The packet is handed over to oRTP, and success is reported as the length passed in.
  return rtp_session_rtcp_sendm_raw(session_->rtp, packet) < 0 ? -1 : static_cast<int>(length);
}

uint32_t RtpTransport::sendSsrc() const { return rtp_session_get_send_ssrc(session_->rtp); }
uint32_t RtpTransport::receiveSsrc() const { return rtp_session_get_recv_ssrc(session_->rtp); }

int RtpTransport::rtpSocket() const { return rtp_session_get_rtp_socket(session_->rtp); }
int RtpTransport::rtcpSocket() const { return rtp_session_get_rtcp_socket(session_->rtp); }

int RtpTransport::roundTripMs() const {
  // A measured round trip is never reported as 0 (loopback takes well under a millisecond).
  const double seconds = rtp_session_get_round_trip_propagation(session_->rtp);
  // Rounding up keeps a short trip above 0: 0.0004 s gives 1 ms. 0 is left to mean that nothing
  // has been measured yet.
  return seconds > 0.0 ? static_cast<int>(std::ceil(seconds * 1000.0)) : 0;
}

}  // namespace mediaengine
