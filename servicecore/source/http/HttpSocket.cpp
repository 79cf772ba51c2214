#include "servicecore/source/http/HttpSocket.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "servicecore/source/http/http_C.h"

namespace {

bool waitForSocket(int fd, short events, int32_t timeoutMs) {
  pollfd entry{fd, events, 0};
  int ready;
  do {
    ready = poll(&entry, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (entry.revents & (events | POLLERR | POLLHUP)) != 0;
}

void setWaitLimit(int fd, int32_t timeoutMs) {
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

// Connects without blocking for longer than timeoutMs; the socket stays blocking afterwards.
bool connectWithin(int fd, const sockaddr* address, socklen_t length, int32_t timeoutMs) {
  const int flags = fcntl(fd, F_GETFL, 0);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  bool connected = connect(fd, address, length) == 0;
  if (!connected && errno == EINPROGRESS && waitForSocket(fd, POLLOUT, timeoutMs)) {
    int error = 0;
    socklen_t size = sizeof error;
    connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  return fcntl(fd, F_SETFL, flags) == 0 && connected;
}

// Where the head's Content-Length says the answer ends, once the whole head is in.
std::size_t expectedAnswerSize(std::string_view received) {
  const std::size_t blank = received.find("\r\n\r\n");
  if (blank == std::string_view::npos) return 0;
  constexpr std::string_view kName = "\r\ncontent-length:";
  for (std::size_t at = received.find("\r\n"); at < blank; at = received.find("\r\n", at + 2)) {
    if (strncasecmp(received.data() + at, kName.data(), kName.size()) == 0) {
      const long length = std::strtol(received.data() + at + kName.size(), nullptr, 10);
      return length < 0 ? 0 : blank + 4 + static_cast<std::size_t>(length);
    }
  }
  return 0;
}

}  // namespace

HttpSocket::HttpSocket(std::string host, int32_t port, int32_t timeoutMs)
    : host_(std::move(host)), port_(port), timeoutMs_(timeoutMs) {
  std::signal(SIGPIPE, SIG_IGN);
}

HttpSocket::~HttpSocket() { closeSocket(); }

void HttpSocket::closeSocket() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool HttpSocket::Connect(int family, int type, int protocol) {
  lastError_.clear();
  closeSocket();
  const std::string where = host_ + ":" + std::to_string(port_);
  fd_ = socket(family, type | SOCK_CLOEXEC, protocol);
  if (fd_ < 0) {
    lastError_ = "create socket error";
    return false;
  }
  addrinfo hints{};
  hints.ai_family = family;
  hints.ai_socktype = type;
  addrinfo* found = nullptr;
  if (getaddrinfo(host_.c_str(), std::to_string(port_).c_str(), &hints, &found) != 0 || !found) {
    lastError_ = "get address info error for " + where;
    closeSocket();
    return false;
  }
  const bool connected = connectWithin(fd_, found->ai_addr, found->ai_addrlen, timeoutMs_);
  freeaddrinfo(found);
  if (!connected) {
    lastError_ = "connect to " + where + " error";
    closeSocket();
    return false;
  }
  setWaitLimit(fd_, timeoutMs_);
  return true;
}

int HttpSocket::SendAll(const char* data, std::size_t length) {
  if (fd_ < 0) return -1;
  while (length > 0) {
    const ssize_t sent = send(fd_, data, length, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return -1;
    data += sent;
    length -= static_cast<std::size_t>(sent);
  }
  return 0;
}

int HttpSocket::RecvFill(char* buffer, std::size_t capacity) {
  if (fd_ < 0) return 0;
  std::size_t filled = 0;
  while (filled < capacity) {
    const ssize_t got = recv(fd_, buffer + filled, capacity - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return static_cast<int>(filled);
}

int HttpSocket::RecvResponse(HttpResponse& response) {
  std::vector<char> buffer(kFileClientBufferSize);
  std::size_t filled = 0;
  while (fd_ >= 0 && filled < buffer.size()) {
    const ssize_t got = recv(fd_, buffer.data() + filled, buffer.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    filled += static_cast<std::size_t>(got);
    const std::size_t expected = expectedAnswerSize({buffer.data(), filled});
    if (expected != 0 && filled >= expected) break;
  }
  // A full buffer means the answer did not fit: nothing of it is used.
  if (filled == 0 || filled >= buffer.size()) return -21;
  return response.Parse(buffer.data(), filled);
}

int HttpSocket::recvHttpResponseDataHead(char* buffer, std::size_t capacity) {
  std::size_t filled = 0;
  while (fd_ >= 0 && filled < capacity) {
    char byte = 0;
    const ssize_t got = recv(fd_, &byte, 1, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    buffer[filled++] = byte;
    if (filled >= 4 && std::memcmp(buffer + filled - 4, "\r\n\r\n", 4) == 0) break;
  }
  if (filled >= capacity) return -1;
  return static_cast<int>(filled);
}

bool HttpSocket::WaitReadable(int32_t timeoutMs) const {
  return fd_ >= 0 && waitForSocket(fd_, POLLIN, timeoutMs);
}

void HttpSocket::Abort() {
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
}
