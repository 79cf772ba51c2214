#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"

namespace google::protobuf {
class MessageLite;
}

namespace loopback {

// A second client of the loopback service, for tests where another account acts while the core
// under test is the first: a plain blocking TCP link on which the test sends request envelopes
// and reads their answers, skipping pushes. One thread uses it; every read is bounded.
class LoopbackPeerClient {
 public:
  // For answers that must come: generous, as on a loaded machine under ThreadSanitizer.
  static constexpr std::chrono::milliseconds kDefaultWait{30'000};

  LoopbackPeerClient() = default;
  ~LoopbackPeerClient();
  LoopbackPeerClient(const LoopbackPeerClient&) = delete;
  LoopbackPeerClient& operator=(const LoopbackPeerClient&) = delete;

  // Connects to 127.0.0.1:port and logs `account` in with its password (auth type 3): the
  // answer's code, or 0 when no answer came.
  uint32_t login(uint16_t port, const std::string& appId, const std::string& account,
                 const std::string& password);
  // Sends a request of `type` with `inner` as payload and waits for its answer: nothing when the
  // link failed or the wait ran out.
  std::optional<MsgLiteInner> request(uint32_t type, const google::protobuf::MessageLite& inner,
                                      std::chrono::milliseconds wait = kDefaultWait);

 private:
  bool sendEnvelope(const MsgLiteInner& envelope);
  std::optional<MsgLiteInner> answerTo(uint32_t clientNo, std::chrono::milliseconds wait);
  // One whole frame's envelope from the link within the wait.
  std::optional<MsgLiteInner> readEnvelope(std::chrono::steady_clock::time_point deadline);

  int socket_ = -1;
  std::string input_;
  uint32_t nextClientNo_ = 1;
};

}  // namespace loopback
