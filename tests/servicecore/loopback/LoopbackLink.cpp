#include "tests/servicecore/loopback/LoopbackLink.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

namespace loopback {
namespace {

// Far above the link's 1 MiB limit: the service reads what the client sends, it does not judge it.
constexpr uint64_t kLengthSanityLimit = 64u << 20;
constexpr std::size_t kReadChunk = 16 * 1024;

}  // namespace

LoopbackLink::LoopbackLink(uint64_t id, int socket) : id_(id), socket_(socket) {}

LoopbackLink::~LoopbackLink() { ::close(socket_); }

void LoopbackLink::sendBytes(std::string_view bytes) { output_.append(bytes); }

bool LoopbackLink::sendEnvelope(const MsgLiteInner& envelope) {
  std::string frame;
  if (qvproto::writeFrame(envelope, frame) != 0) return false;
  sendBytes(frame);
  return true;
}

bool LoopbackLink::reply(const MsgLiteInner& request, uint32_t errorCode,
                         const google::protobuf::MessageLite* inner) {
  MsgLiteInner answer;
  answer.set_type(request.type());
  answer.set_clientno(request.clientno());
  answer.set_errorcode(errorCode);
  if (inner) {
    std::string payload;
    if (qvproto::writeFrame(*inner, payload) != 0) return false;
    answer.set_payload(std::move(payload));
  }
  return sendEnvelope(answer);
}

bool LoopbackLink::receive() {
  if (consumed_ > 0) {
    input_.erase(0, consumed_);
    consumed_ = 0;
  }
  char chunk[kReadChunk];
  const ssize_t count = recv(socket_, chunk, sizeof chunk, 0);
  if (count > 0) {
    input_.append(chunk, static_cast<std::size_t>(count));
    return true;
  }
  return count < 0 && (errno == EINTR || errno == EAGAIN);
}

bool LoopbackLink::flush() {
  while (written_ < output_.size()) {
    const ssize_t count =
        send(socket_, output_.data() + written_, output_.size() - written_, MSG_NOSIGNAL);
    if (count < 0) return errno == EINTR || errno == EAGAIN;
    written_ += static_cast<std::size_t>(count);
  }
  output_.clear();
  written_ = 0;
  return true;
}

LoopbackLink::Item LoopbackLink::next() {
  Item item;
  const std::size_t available = input_.size() - consumed_;
  const auto* bytes = reinterpret_cast<const uint8_t*>(input_.data() + consumed_);
  uint64_t length = 0;
  std::size_t head = 0;
  while (true) {
    if (head == available) return item;  // the length is still incomplete
    if (head == 10) {
      item.kind = Item::kBroken;
      return item;
    }
    length |= static_cast<uint64_t>(bytes[head] & 0x7f) << (7 * head);
    if (!(bytes[head++] & 0x80)) break;
  }
  if (length == 0) {
    item.kind = Item::kZero;
    consumed_ += head;
    return item;
  }
  if (length > kLengthSanityLimit) {
    item.kind = Item::kBroken;
    return item;
  }
  if (available - head < length) return item;
  item.kind = Item::kFrame;
  item.frame.assign(input_, consumed_, head + length);
  consumed_ += head + length;
  return item;
}

}  // namespace loopback
