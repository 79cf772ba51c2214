#include "servicecore/source/tcp/tcp_frame.h"

TcpFrameItem tcp_frame_next(const uint8_t* bytes, std::size_t count) {
  TcpFrameItem item;
  uint64_t groups = 0;
  int head = 0;
  bool ended = false;
  while (head < kTcpFrameMaxHead && static_cast<std::size_t>(head) < count) {
    const uint8_t byte = bytes[head];
    groups |= static_cast<uint64_t>(byte & 0x7f) << (7 * head);
    ++head;
    if (!(byte & 0x80)) {
      ended = true;
      break;
    }
  }
  item.length = static_cast<int32_t>(static_cast<uint32_t>(groups));
  if (!ended) {
    // Ten bytes that all say "more" can never become a length.
    if (head == kTcpFrameMaxHead) {
      item.kind = TcpFrameItem::kBadLength;
      item.headSize = head;
    }
    return item;
  }
  item.headSize = head;
  if (item.length < 0 || item.length > kTcpFrameMaxLength) {
    item.kind = TcpFrameItem::kBadLength;
  } else if (item.length == 0) {
    item.kind = TcpFrameItem::kHeartbeat;
  } else if (count - static_cast<std::size_t>(head) < static_cast<std::size_t>(item.length)) {
    item.kind = TcpFrameItem::kNeedMore;
  } else {
    item.kind = TcpFrameItem::kFrame;
  }
  return item;
}
