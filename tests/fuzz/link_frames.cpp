// Bytes as the TCP link receives them: cut into frames the way the transport does, each whole
// frame decoded into its envelope as the service manager does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/tcp/tcp_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::size_t consumed = 0;
  while (consumed < size) {
    const TcpFrameItem item = tcp_frame_next(data + consumed, size - consumed);
    if (item.headSize == 0 || item.kind == TcpFrameItem::kNeedMore || item.kind == TcpFrameItem::kBadLength) break;
    // The scan must never report bytes it was not given.
    if (item.size() <= 0 || static_cast<std::size_t>(item.size()) > size - consumed) std::abort();
    if (item.kind == TcpFrameItem::kFrame) {
      MsgLiteInner envelope;
      (void)ProtoFrameBuffer::decodeMessage(&envelope, data + consumed, item.size());
    }
    consumed += static_cast<std::size_t>(item.size());
  }
  return 0;
}
