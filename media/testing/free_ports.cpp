#include "media/testing/free_ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace {

int bindLoopbackUdp(int port) {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

int boundUdpPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

}  // namespace

int freeEvenPortPair() {
  for (int attempt = 0; attempt < 200; ++attempt) {
    const int probe = bindLoopbackUdp(0);
    if (probe < 0) continue;
    const int port = boundUdpPort(probe);
    close(probe);
    if (port % 2 != 0 || port >= 65534) continue;
    const int rtp = bindLoopbackUdp(port);
    const int rtcp = bindLoopbackUdp(port + 1);
    if (rtp >= 0) close(rtp);
    if (rtcp >= 0) close(rtcp);
    if (rtp >= 0 && rtcp >= 0) return port;
  }
  return 0;
}
