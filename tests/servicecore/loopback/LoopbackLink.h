#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"

namespace google::protobuf {
class MessageLite;
}

namespace loopback {

// One client link accepted by the loopback service. It belongs to the service thread: handlers
// get it by reference for the length of their call, and nothing else touches it.
class LoopbackLink {
 public:
  LoopbackLink(uint64_t id, int socket);
  ~LoopbackLink();
  LoopbackLink(const LoopbackLink&) = delete;
  LoopbackLink& operator=(const LoopbackLink&) = delete;

  uint64_t id() const { return id_; }

  // Queues bytes for the client; the service writes them as the socket takes them.
  void sendBytes(std::string_view bytes);
  // Frames the envelope (varint length + envelope) and queues it: false when it cannot be framed.
  bool sendEnvelope(const MsgLiteInner& envelope);
  // The answer to `request`: its type and client number, `errorCode`, and the frame of `inner`
  // as payload when one is given.
  bool reply(const MsgLiteInner& request, uint32_t errorCode,
             const google::protobuf::MessageLite* inner = nullptr);
  // Drops the link once the handler returns, as a server that hangs up does.
  void hangUp() { hangUp_ = true; }

  // --- The service's side.
  int socket() const { return socket_; }
  bool wantsWrite() const { return written_ < output_.size(); }
  bool hungUp() const { return hangUp_; }
  // Reads what the socket has: false when the client closed the link or it failed.
  bool receive();
  // Writes what the socket takes: false when the link failed.
  bool flush();

  // What the front of the received bytes holds.
  struct Item {
    enum Kind { kNone, kZero, kFrame, kBroken } kind = kNone;
    std::string frame;  // kFrame: the whole frame, varint included
  };
  // Takes the next whole item off the received bytes (kNone: wait for more).
  Item next();
  // Counts one zero byte: true when it completes a client heartbeat (two of them).
  bool completesHeartbeat() { return ++zeroBytes_ % 2 == 0; }

 private:
  const uint64_t id_;
  const int socket_;
  std::string input_;
  std::size_t consumed_ = 0;  // bytes of input_ already taken
  std::string output_;
  std::size_t written_ = 0;  // bytes of output_ already written
  bool hangUp_ = false;
  uint64_t zeroBytes_ = 0;
};

}  // namespace loopback
