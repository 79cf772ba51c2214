#include "tests/servicecore/loopback/LoopbackPeerClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/UserAuth.pb.h"

namespace loopback {
namespace {

constexpr uint32_t kPeerLoginType = 20;
constexpr uint32_t kPeerPasswordLogin = 3;
constexpr std::size_t kPeerMaxFrame = 1 << 20;

// The length prefix at the front of `bytes`: its value and size, or nothing while incomplete.
std::optional<std::pair<uint64_t, std::size_t>> peerVarint(const std::string& bytes) {
  uint64_t value = 0;
  for (std::size_t i = 0; i < bytes.size() && i < 10; ++i) {
    value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i]) & 0x7F) << (7 * i);
    if ((static_cast<uint8_t>(bytes[i]) & 0x80) == 0) return std::pair(value, i + 1);
  }
  return std::nullopt;
}

}  // namespace

LoopbackPeerClient::~LoopbackPeerClient() {
  if (socket_ >= 0) ::close(socket_);
}

uint32_t LoopbackPeerClient::login(uint16_t port, const std::string& appId,
                                   const std::string& account, const std::string& password) {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return 0;
  }
  UserAuthInner auth;
  auth.set_authtype(kPeerPasswordLogin);
  auth.set_appid(appId);
  auth.set_username(account);
  auth.set_password(password);
  const std::optional<MsgLiteInner> answer = request(kPeerLoginType, auth);
  return answer ? answer->errorcode() : 0;
}

std::optional<MsgLiteInner> LoopbackPeerClient::request(uint32_t type,
                                                        const google::protobuf::MessageLite& inner,
                                                        std::chrono::milliseconds wait) {
  MsgLiteInner envelope;
  envelope.set_type(type);
  envelope.set_clientno(nextClientNo_++);
  if (qvproto::writeFrame(inner, *envelope.mutable_payload()) != 0) return std::nullopt;
  if (!sendEnvelope(envelope)) return std::nullopt;
  return answerTo(envelope.clientno(), wait);
}

bool LoopbackPeerClient::sendEnvelope(const MsgLiteInner& envelope) {
  std::string frame;
  if (socket_ < 0 || qvproto::writeFrame(envelope, frame) != 0) return false;
  std::size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t written = ::send(socket_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (written <= 0) return false;
    sent += static_cast<std::size_t>(written);
  }
  return true;
}

std::optional<MsgLiteInner> LoopbackPeerClient::answerTo(uint32_t clientNo,
                                                         std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    std::optional<MsgLiteInner> envelope = readEnvelope(deadline);
    if (!envelope) return std::nullopt;
    // Pushes (no client number) and other answers are not this test's business.
    if (envelope->has_clientno() && envelope->clientno() == clientNo) return envelope;
  }
}

std::optional<MsgLiteInner> LoopbackPeerClient::readEnvelope(
    std::chrono::steady_clock::time_point deadline) {
  while (true) {
    // Heartbeat answers are zero bytes between frames.
    while (!input_.empty() && input_[0] == '\0') input_.erase(0, 1);
    if (const auto prefix = peerVarint(input_)) {
      const auto [length, prefixSize] = *prefix;
      if (length > kPeerMaxFrame) return std::nullopt;
      if (input_.size() >= prefixSize + length) {
        MsgLiteInner envelope;
        const int decoded = ProtoFrameBuffer::decodeMessage(
            &envelope, input_.data(), static_cast<int32_t>(prefixSize + length));
        input_.erase(0, prefixSize + length);
        if (decoded != 0) return std::nullopt;
        return envelope;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{socket_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
    if (got <= 0) return std::nullopt;
    input_.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace loopback
