#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "media/engine/transport/rtp_transport.h"

// RTP and RTCP of one video channel over two plain UDP sockets. The video side needs every
// datagram as it arrives (retransmissions come late and out of order, conference answers are no
// RTP at all), so it reads the sockets itself and puts RTP headers on by hand. No address reuse:
// a port another socket holds is refused.
namespace mediaengine {

constexpr size_t kRtpHeaderBytes = 12;
constexpr size_t kMaxUdpPacket = 1500;

// Decodes a fixed RTP header (with CSRCs, extension and padding stepped over); false when the
// datagram is no RTP version 2 packet or is cut short.
bool parseRtpPacket(const uint8_t* data, size_t length, RtpPacket& packet);
// The same without copying the payload: its bounds in the datagram are [payloadBegin, payloadEnd).
bool parseRtpHeader(const uint8_t* data, size_t length, RtpPacket& packet, size_t& payloadBegin,
                    size_t& payloadEnd);
// A plain RTP packet: the 12-byte header, then the payload.
std::vector<uint8_t> buildRtpPacket(uint8_t payloadType, bool marker, uint16_t sequence,
                                    uint32_t timestamp, uint32_t ssrc, const uint8_t* payload,
                                    size_t length);

class VideoRtpSocket {
 public:
  VideoRtpSocket() = default;
  ~VideoRtpSocket();
  VideoRtpSocket(const VideoRtpSocket&) = delete;
  VideoRtpSocket& operator=(const VideoRtpSocket&) = delete;

  int bind(const std::string& address, int rtpPort, int rtcpPort);  // 0, or -1 when taken
  bool bound() const { return rtp_ >= 0; }
  int setDestination(const std::string& address, int rtpPort, int rtcpPort);
  bool hasDestination() const { return hasDestination_; }

  // Sends a built RTP packet; the bytes sent, -1 on failure.
  int sendRtp(const std::vector<uint8_t>& packet);
  int sendRtcp(const uint8_t* data, size_t length);
  // Raw datagram from the RTP or the RTCP socket to any address (an unbound channel uses a
  // socket of its own for this).
  int sendRaw(bool rtcpSocket, const uint8_t* data, size_t length, int port,
              const std::string& address);

  // One waiting datagram of that socket into data; its length, or -1 when none waits. With
  // `received`, also when the kernel received it (wall clock; zero when it did not say).
  int receive(bool rtcpSocket, std::vector<uint8_t>& data, timespec* received = nullptr);
  int rtpSocket() const { return rtp_; }
  int rtcpSocket() const { return rtcp_; }

 private:
  int sendTo(int socket, const uint8_t* data, size_t length, const void* address);
  int ensureSendSockets();
  int rtp_ = -1, rtcp_ = -1;
  int spareRtp_ = -1, spareRtcp_ = -1;  // senders while not bound
  bool hasDestination_ = false;
  std::vector<uint8_t> rtpAddress_, rtcpAddress_;  // sockaddr_in bytes
};

}  // namespace mediaengine
