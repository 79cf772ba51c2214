#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class HttpResponse;

// One blocking connection of the file client to a file server (or, for the network check, a
// datagram peer). Created per use and deleted by its user; the destructor closes the descriptor.
// Every wait (connect, send, receive) is bounded by the time-out given at creation, so a peer
// that stops answering ends the job instead of blocking its worker for ever.
class HttpSocket {
 public:
  // Ignores SIGPIPE process-wide: a write to a closed peer fails instead of ending the process.
  HttpSocket(std::string host, int32_t port, int32_t timeoutMs);
  HttpSocket(const HttpSocket&) = delete;
  HttpSocket& operator=(const HttpSocket&) = delete;
  ~HttpSocket();

  // Creates the socket, resolves host and port and connects to the first address. On failure the
  // error text says which step failed and the socket is closed.
  bool Connect(int family, int type, int protocol);
  // 0 when every byte was written, -1 otherwise.
  int SendAll(const char* data, std::size_t length);
  // Receives until capacity bytes are in or a receive gives nothing (end, error or time-out);
  // the number of bytes received.
  int RecvFill(char* buffer, std::size_t capacity);
  // Receives an answer with a body of its Content-Length (at most 10240 bytes in all) and parses
  // it: HttpResponse::Parse's result, or -21 when nothing usable came.
  int RecvResponse(HttpResponse& response);
  // Receives a head byte by byte up to its blank line: its length, or -1 when it fills capacity
  // (0 when nothing came).
  int recvHttpResponseDataHead(char* buffer, std::size_t capacity);

  // Waits at most timeoutMs for the socket to become readable.
  bool WaitReadable(int32_t timeoutMs) const;
  // Wakes any wait of another thread on this connection; it then fails at once.
  void Abort();

  int fd() const { return fd_; }
  const std::string& lastError() const { return lastError_; }

 private:
  void closeSocket();

  int fd_ = -1;
  std::string host_;
  std::string lastError_;
  int32_t port_ = 0;
  int32_t timeoutMs_ = 0;
};

// Size of the head, chunk and answer buffers of every file job.
constexpr std::size_t kFileClientBufferSize = 10240;
