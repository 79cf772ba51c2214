#pragma once

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>

// One connection of the transport's table. It owns its descriptor: closing a connection shuts
// the socket down at once and marks it closed, but the descriptor itself is released only with
// the last holder. A thread still sending on it, or waiting on it in select, therefore never
// meets a descriptor number that the system has already handed to something else.
struct TcpConnection {
  TcpConnection(int socketDescriptor, std::string remoteHost, int32_t remotePort, int slotIndex,
                uint64_t serialNumber)
      : socket(socketDescriptor),
        host(std::move(remoteHost)),
        port(remotePort),
        slot(slotIndex),
        serial(serialNumber) {}
  ~TcpConnection() { ::close(socket); }
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  const int socket;
  const std::string host;  // the host text the connection was opened with, at most 64 characters
  const int32_t port;
  const int slot;         // its place in the table
  const uint64_t serial;  // unique for the transport's life: tells connections of one slot apart
  std::atomic<bool> closed{false};
  // Stored connected, and the last write went out without waiting: the next send needs no
  // writability check of its own. Cleared when a write has to wait for room.
  std::atomic<bool> writable{true};
  // Keep-alive passes since anything was last received: raised and taken back by the passes,
  // cleared by the receive thread.
  std::atomic<int32_t> unansweredKeepAlives{0};
};
