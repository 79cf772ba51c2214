#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The block carries this many zero bytes past the frame, as the link code has always allowed.
constexpr size_t kBlockSlack = 8;
// Parse limits: a frame never exceeds 1 MiB on the link, so these only stop hostile nesting or
// a runaway size before it costs memory.
constexpr int kTotalBytesLimit = 64 << 20;
constexpr int kRecursionLimit = 100;

}  // namespace

ProtoFrameBuffer::~ProtoFrameBuffer() {
  std::free(data_);
}

int ProtoFrameBuffer::encodeMessage(const google::protobuf::MessageLite* message) {
  using google::protobuf::io::CodedOutputStream;
  if (message == nullptr) {
    return qvproto::kFrameNullArgument;
  }
  length_ = 0;
  if (!message->IsInitialized()) {
    return qvproto::kFrameSerializeFailed;
  }
  const size_t size = message->ByteSizeLong();
  const size_t frameSize = CodedOutputStream::VarintSize32(static_cast<uint32_t>(size)) + size;
  if (size > INT32_MAX || frameSize > INT32_MAX) {
    return qvproto::kFrameSerializeFailed;
  }
  // A builder that frames several records in a row keeps its block.
  if (capacity_ < frameSize + kBlockSlack) {
    std::free(data_);
    capacity_ = frameSize + kBlockSlack;
    data_ = static_cast<uint8_t*>(std::calloc(capacity_, 1));
    if (data_ == nullptr) {
      capacity_ = 0;
      return qvproto::kFrameSerializeFailed;
    }
  } else {
    std::memset(data_, 0, frameSize + kBlockSlack);
  }
  uint8_t* end = CodedOutputStream::WriteVarint32ToArray(static_cast<uint32_t>(size), data_);
  end = message->SerializeWithCachedSizesToArray(end);
  if (static_cast<size_t>(end - data_) != frameSize) {
    return qvproto::kFrameSerializeFailed;
  }
  length_ = static_cast<int32_t>(frameSize);
  return 0;
}

int ProtoFrameBuffer::decodeMessage(google::protobuf::MessageLite* message, const void* bytes, int32_t count) {
  if (message == nullptr || bytes == nullptr || count <= 0) {
    return qvproto::kFrameNullArgument;
  }
  google::protobuf::io::CodedInputStream input(static_cast<const uint8_t*>(bytes), count);
  input.SetTotalBytesLimit(kTotalBytesLimit);
  input.SetRecursionLimit(kRecursionLimit);
  // Up to ten bytes are read; only the low 32 bits of the size count.
  uint32_t size = 0;
  if (!input.ReadVarint32(&size)) {
    return qvproto::kFrameLengthUnreadable;
  }
  const int remaining = count - input.CurrentPosition();
  const int limit = input.PushLimit(static_cast<int>(std::min<uint32_t>(size, static_cast<uint32_t>(remaining))));
  if (!message->MergePartialFromCodedStream(&input) || !message->IsInitialized()) {
    return qvproto::kFrameParseFailed;
  }
  if (!input.ConsumedEntireMessage()) {
    return qvproto::kFrameEndedEarly;
  }
  input.PopLimit(limit);
  return 0;
}
