#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/engine/rtp_video/rtp_packet_history.h"
#include "media/engine/transport/media_clock.h"

namespace mediaengine {

// One received RTP packet, header fields decoded.
struct RtpPacket {
  uint8_t payloadType = 0;
  bool marker = false;
  uint16_t sequence = 0;
  uint32_t timestamp = 0;
  uint32_t ssrc = 0;
  std::vector<uint8_t> payload;
  size_t packetBytes = 0;  // header included
  double arrival = 0.0;    // seconds on the receiver's media clock
};

// What the peer last reported of our stream in an RTCP receiver report block.
struct PeerReport {
  bool received = false;
  uint8_t fractionLost = 0;
  int32_t cumulativeLost = 0;
  uint32_t extendedMax = 0;
  uint32_t jitter = 0;
};

// The peer's last report block on the stream `ssrc` in an RTCP compound packet, when one lies
// wholly within the bytes.
std::optional<PeerReport> peerReportIn(const uint8_t* data, size_t length, uint32_t ssrc);

// A test seam on sent RTP: answers true to drop the packet (its sequence number is still used,
// so that the peer sees the loss).
using PacketImpairment = std::function<bool(uint8_t payloadType, uint16_t sequence)>;

// RTP and RTCP of one channel over oRTP: its own profile, no address reuse (a port another
// channel holds is refused), RTCP reports every 500 ms, a random first sequence number. Packets
// are received through a tap on oRTP's transport: oRTP's own queue drops every packet older than
// one it already returned (a late, reordered or resent packet), so the channel takes each
// datagram as it reached the socket, while oRTP still counts them for its reports. The sent
// packets are kept for a while and resent when the peer asks for them with a generic NACK.
// Not thread-safe: the channel serialises every call.
class RtpTransport {
 public:
  // Payload types the channel may send or receive, with their clock rates.
  explicit RtpTransport(const std::vector<std::pair<int, int>>& payloadClockRates);
  ~RtpTransport();
  RtpTransport(const RtpTransport&) = delete;
  RtpTransport& operator=(const RtpTransport&) = delete;

  int bind(const std::string& address, int rtpPort, int rtcpPort);  // 0, or -1 when taken
  bool bound() const { return bound_; }
  int setDestination(const std::string& address, int rtpPort, int rtcpPort);
  bool hasDestination() const { return hasDestination_; }
  void setImpairment(PacketImpairment impairment) { impairment_ = std::move(impairment); }

  // Sends one packet; the bytes put on the wire (header included), 0 when dropped by the
  // impairment, -1 on failure.
  int send(uint8_t payloadType, bool marker, uint32_t timestamp, const uint8_t* payload,
           size_t length);
  // How many sent packets are kept for resending: 1000 while NACK is on, 200 while it is off.
  void setNackHistory(bool nackOn);
  size_t historyCapacity() const { return history_.capacity(); }
  // Packets resent because the peer asked for them.
  uint64_t resentPackets() const { return resent_; }
  // An RTCP packet built by the caller (feedback), to the destination's RTCP port.
  int sendRtcp(const uint8_t* data, size_t length);
  uint32_t sendSsrc() const;
  uint32_t receiveSsrc() const;
  // Sequence numbers the peer asked for again with generic NACKs, oldest first.
  const std::vector<uint16_t>& nackedByPeer() const { return nackedByPeer_; }
  // Every RTP packet that reached the socket since the last call, in arrival order (late,
  // reordered and repeated ones included), each with its arrival on `clock`; handles RTCP on
  // the way.
  void receive(std::vector<RtpPacket>& packets, const MediaClock& clock = MediaClock());

  int rtpSocket() const;
  int rtcpSocket() const;
  PeerReport peerReport() const { return peerReport_; }
  int roundTripMs() const;
  uint64_t rtcpBytesReceived() const { return rtcpBytesReceived_; }
  uint64_t rtcpPacketsReceived() const { return rtcpPacketsReceived_; }

 private:
  void readRtcpEvents();
  void resend(const std::vector<uint16_t>& sequenceNumbers);
  struct Session;
  std::unique_ptr<Session> session_;
  bool bound_ = false;
  bool hasDestination_ = false;
  uint32_t receiveClock_ = 0;
  PacketImpairment impairment_;
  PeerReport peerReport_;
  uint64_t rtcpBytesReceived_ = 0;
  uint64_t rtcpPacketsReceived_ = 0;
  std::vector<uint16_t> nackedByPeer_;
  RtpPacketHistory history_;
  uint64_t resent_ = 0;
};

}  // namespace mediaengine
