/*
 * Reads and writes RTP headers by hand and moves datagrams over a pair of non-blocking IPv4 UDP
 * sockets, one for RTP and one for RTCP. bind opens both sockets together or changes nothing.
 * Sending prefers the bound pair and otherwise opens a spare pair on first need, while receiving
 * works on the bound pair only. sendRtp and sendRtcp need setDestination first; sendRaw takes its
 * address with each call.
 */
#include "media/engine/rtp_video/video_rtp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstring>

namespace mediaengine {
namespace {

int openVideoUdpSocket() {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int size = 1 << 20;  // a key frame arrives in a burst
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  const int on = 1;  // each datagram carries the time the kernel received it
  setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
  return fd;
}

bool videoSocketAddress(const std::string& address, int port, sockaddr_in& out) {
  // Ports are checked before the cast to 16 bits, which would otherwise turn 65536 into 0. An RTCP
  // port derived from RTP port 65535 is refused here as well.
  if (port <= 0 || port > 65535) return false;
  out = sockaddr_in{};
  out.sin_family = AF_INET;
  out.sin_port = htons(static_cast<uint16_t>(port));
  // inet_pton takes dotted IPv4 text only, so a host name fails.
  return inet_pton(AF_INET, address.c_str(), &out.sin_addr) == 1;
}

void closeVideoSocket(int& fd) {
  if (fd >= 0) close(fd);
  // Resetting the descriptor makes a second close harmless and marks the socket as not open.
  fd = -1;
}

}  // namespace

bool parseRtpHeader(const uint8_t* data, size_t length, RtpPacket& packet, size_t& payloadBegin,
                    size_t& payloadEnd) {
  // The length test must come before the fixed header fields are read; packet is not written until
  // every check has passed.
  if (!data || length < kRtpHeaderBytes || (data[0] >> 6) != 2) return false;
  // The low four bits count the CSRC entries of 4 bytes each, so two of them put the offset at 20.
  size_t offset = kRtpHeaderBytes + 4u * (data[0] & 0x0F);
  if (offset > length) return false;
  if (data[0] & 0x10) {
    if (offset + 4 > length) return false;
    // The extension's length counts the words after its own 4-byte header: a value of 1 moves the
    // offset by 8.
    const size_t words = (static_cast<size_t>(data[offset + 2]) << 8) | data[offset + 3];
    offset += 4 + 4 * words;
    if (offset > length) return false;
  }
  size_t end = length;
  if (data[0] & 0x20) {
    const size_t padding = data[length - 1];
    // The last byte counts the padding, itself included, so 0 is invalid, and it may not reach
    // back into the header. Padding that fills the whole payload is accepted and leaves it empty.
    if (padding == 0 || padding > end - offset) return false;
    end -= padding;
  }
  packet.marker = (data[1] & 0x80) != 0;
  packet.payloadType = data[1] & 0x7F;
  packet.sequence = static_cast<uint16_t>((data[2] << 8) | data[3]);
  packet.timestamp = (uint32_t{data[4]} << 24) | (uint32_t{data[5]} << 16) |
                     (uint32_t{data[6]} << 8) | data[7];
  packet.ssrc = (uint32_t{data[8]} << 24) | (uint32_t{data[9]} << 16) |
                (uint32_t{data[10]} << 8) | data[11];
  packet.packetBytes = length;
  payloadBegin = offset;
  payloadEnd = end;
  return true;
}

bool parseRtpPacket(const uint8_t* data, size_t length, RtpPacket& packet) {
  size_t begin = 0, end = 0;
  if (!parseRtpHeader(data, length, packet, begin, end)) return false;
  packet.payload.assign(data + begin, data + end);
  return true;
}

std::vector<uint8_t> buildRtpPacket(uint8_t payloadType, bool marker, uint16_t sequence,
                                    uint32_t timestamp, uint32_t ssrc, const uint8_t* payload,
                                    size_t length) {
  std::vector<uint8_t> p(kRtpHeaderBytes + length);
  // Version 2 with no padding, extension or CSRCs, so the header has its fixed 12 bytes.
  p[0] = 0x80;
  p[1] = static_cast<uint8_t>((marker ? 0x80 : 0) | (payloadType & 0x7F));
  p[2] = static_cast<uint8_t>(sequence >> 8);
  p[3] = static_cast<uint8_t>(sequence);
  for (int i = 0; i < 4; ++i) {
    p[4 + i] = static_cast<uint8_t>(timestamp >> (24 - 8 * i));
    p[8 + i] = static_cast<uint8_t>(ssrc >> (24 - 8 * i));
  }
  if (length) std::memcpy(p.data() + kRtpHeaderBytes, payload, length);
  return p;
}

VideoRtpSocket::~VideoRtpSocket() {
  closeVideoSocket(rtp_);
  closeVideoSocket(rtcp_);
  closeVideoSocket(spareRtp_);
  closeVideoSocket(spareRtcp_);
}

int VideoRtpSocket::bind(const std::string& address, int rtpPort, int rtcpPort) {
  if (rtcpPort <= 0) rtcpPort = rtpPort + 1;
  sockaddr_in rtpAt{}, rtcpAt{};
  if (!videoSocketAddress(address, rtpPort, rtpAt) || !videoSocketAddress(address, rtcpPort, rtcpAt))
    return -1;
  int rtp = openVideoUdpSocket(), rtcp = openVideoUdpSocket();
  // The new pair is bound before the old one is closed, so a failed call leaves the earlier
  // binding working. It also means that ports this object still holds count as taken.
  if (rtp < 0 || rtcp < 0 || ::bind(rtp, reinterpret_cast<sockaddr*>(&rtpAt), sizeof rtpAt) != 0 ||
      ::bind(rtcp, reinterpret_cast<sockaddr*>(&rtcpAt), sizeof rtcpAt) != 0) {
    closeVideoSocket(rtp);
    closeVideoSocket(rtcp);
    return -1;
  }
  closeVideoSocket(rtp_);
  closeVideoSocket(rtcp_);
  rtp_ = rtp;
  rtcp_ = rtcp;
  return 0;
}

int VideoRtpSocket::setDestination(const std::string& address, int rtpPort, int rtcpPort) {
  if (rtcpPort <= 0) rtcpPort = rtpPort + 1;
  sockaddr_in rtpAt{}, rtcpAt{};
  if (!videoSocketAddress(address, rtpPort, rtpAt) || !videoSocketAddress(address, rtcpPort, rtcpAt))
    return -1;
  const auto* rtpBytes = reinterpret_cast<const uint8_t*>(&rtpAt);
  const auto* rtcpBytes = reinterpret_cast<const uint8_t*>(&rtcpAt);
  // The addresses are stored as raw sockaddr_in bytes, and sendTo relies on each buffer being
  // exactly that long.
  rtpAddress_.assign(rtpBytes, rtpBytes + sizeof rtpAt);
  rtcpAddress_.assign(rtcpBytes, rtcpBytes + sizeof rtcpAt);
  hasDestination_ = true;
  return 0;
}

int VideoRtpSocket::ensureSendSockets() {
  // bind sets rtp_ and rtcp_ together, so a bound RTP socket means both are there. Spares opened
  // earlier stay open after a bind, but the senders no longer pick them.
  if (rtp_ >= 0) return 0;
  if (spareRtp_ < 0) spareRtp_ = openVideoUdpSocket();
  if (spareRtcp_ < 0) spareRtcp_ = openVideoUdpSocket();
  return spareRtp_ >= 0 && spareRtcp_ >= 0 ? 0 : -1;
}

int VideoRtpSocket::sendTo(int socket, const uint8_t* data, size_t length, const void* address) {
  const ssize_t sent = ::sendto(socket, data, length, 0, static_cast<const sockaddr*>(address),
                                sizeof(sockaddr_in));
  return sent < 0 ? -1 : static_cast<int>(sent);
}

int VideoRtpSocket::sendRtp(const std::vector<uint8_t>& packet) {
  // A packet over kMaxUdpPacket is refused before a socket is opened for it.
  if (!hasDestination_ || packet.size() > kMaxUdpPacket || ensureSendSockets() != 0) return -1;
  return sendTo(rtp_ >= 0 ? rtp_ : spareRtp_, packet.data(), packet.size(), rtpAddress_.data());
}

int VideoRtpSocket::sendRtcp(const uint8_t* data, size_t length) {
  if (!hasDestination_ || ensureSendSockets() != 0) return -1;
  return sendTo(rtcp_ >= 0 ? rtcp_ : spareRtcp_, data, length, rtcpAddress_.data());
}

int VideoRtpSocket::sendRaw(bool rtcpSocket, const uint8_t* data, size_t length, int port,
                            const std::string& address) {
  sockaddr_in to{};
  if (!data || !videoSocketAddress(address, port, to) || ensureSendSockets() != 0) return -1;
  const int socket = rtcpSocket ? (rtcp_ >= 0 ? rtcp_ : spareRtcp_) : (rtp_ >= 0 ? rtp_ : spareRtp_);
  return sendTo(socket, data, length, &to);
}

int VideoRtpSocket::receive(bool rtcpSocket, std::vector<uint8_t>& data, timespec* received) {
  const int socket = rtcpSocket ? rtcp_ : rtp_;
  if (socket < 0) return -1;
  // No UDP payload is as long as 65536 bytes, so a datagram is never cut here; the buffer shrinks
  // to the real length afterwards.
  data.resize(65536);
  iovec part{data.data(), data.size()};
  // Room for one kernel time stamp, aligned so that the control message macros can read it in
  // place.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got = ::recvmsg(socket, &message, 0);
  // The socket does not block, so having nothing to read ends here just like an error. An empty
  // datagram returns 0 instead.
  if (got < 0) {
    data.clear();
    return -1;
  }
  data.resize(static_cast<size_t>(got));
  if (received) {
    *received = timespec{};
    // The stamp comes as ancillary data, and a datagram without one leaves the zero set above.
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header))
      if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_TIMESTAMPNS)
        std::memcpy(received, CMSG_DATA(header), sizeof *received);
  }
  return static_cast<int>(got);
}

}  // namespace mediaengine
