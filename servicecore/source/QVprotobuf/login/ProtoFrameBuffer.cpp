#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

#include "servicecore/source/QVprotobuf/login/WireCodes.h"

#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/message_lite.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

using google::protobuf::MessageLite;
using google::protobuf::io::CodedOutputStream;

// The block carries this many zero bytes past the frame, as the link code has always allowed.
constexpr size_t kBlockSlack = 8;
// Parse limits: a frame never exceeds 1 MiB on the link, so these only stop hostile nesting or
// a runaway size before it costs memory. Nothing past the first 64 MiB of the bytes is read.
constexpr int32_t kTotalBytesLimit = 64 << 20;
constexpr int kRecursionLimit = 100;

// The frame size of `message`, or 0 when it cannot be framed: a record missing a required field
// (the runtime would abort on it) or one whose frame does not fit a signed 32-bit length.
// Leaves the record's cached sizes set for writeFrameTo.
size_t frameSizeOf(const MessageLite& message) {
  if (!message.IsInitialized()) {
    return 0;
  }
  const size_t size = message.ByteSizeLong();
  const size_t frameSize = CodedOutputStream::VarintSize32(static_cast<uint32_t>(size)) + size;
  return size > INT32_MAX || frameSize > INT32_MAX ? 0 : frameSize;
}

// Writes the frame into `out`, which holds frameSize bytes. False when the record wrote another
// size than it announced.
bool writeFrameTo(const MessageLite& message, size_t frameSize, uint8_t* out) {
  const size_t size = message.GetCachedSize();
  uint8_t* end = CodedOutputStream::WriteVarint32ToArray(static_cast<uint32_t>(size), out);
  end = message.SerializeWithCachedSizesToArray(end);
  return static_cast<size_t>(end - out) == frameSize;
}

}  // namespace

ProtoFrameBuffer::~ProtoFrameBuffer() {
  if (data_ != inline_) {
    std::free(data_);
  }
}

int ProtoFrameBuffer::encodeMessage(const MessageLite* message) {
  if (message == nullptr) {
    return qvproto::kFrameNullArgument;
  }
  length_ = 0;
  const size_t frameSize = frameSizeOf(*message);
  if (frameSize == 0) {
    return qvproto::kFrameSerializeFailed;
  }
  const size_t blockSize = frameSize + kBlockSlack;
  if (!reserve(blockSize)) {
    return qvproto::kFrameSerializeFailed;
  }
  std::memset(data_, 0, blockSize);
  if (!writeFrameTo(*message, frameSize, data_)) {
    return qvproto::kFrameSerializeFailed;
  }
  length_ = static_cast<int32_t>(frameSize);
  return 0;
}

bool ProtoFrameBuffer::reserve(size_t blockSize) {
  // A builder that frames several records in a row keeps its block.
  if (blockSize <= capacity_) {
    return true;
  }
  if (data_ != inline_) {
    std::free(data_);
  }
  if (blockSize <= kInlineCapacity) {
    data_ = inline_;
    capacity_ = kInlineCapacity;
    return true;
  }
  data_ = static_cast<uint8_t*>(std::malloc(blockSize));
  capacity_ = data_ == nullptr ? 0 : blockSize;
  return data_ != nullptr;
}

int ProtoFrameBuffer::decodeMessage(MessageLite* message, const void* bytes, int32_t count) {
  if (message == nullptr || bytes == nullptr || count <= 0) {
    return qvproto::kFrameNullArgument;
  }
  count = std::min(count, kTotalBytesLimit);
  google::protobuf::io::CodedInputStream input(static_cast<const uint8_t*>(bytes), count);
  input.SetRecursionLimit(kRecursionLimit);
  // Up to ten bytes are read; only the low 32 bits of the size count.
  uint32_t size = 0;
  if (!input.ReadVarint32(&size)) {
    return qvproto::kFrameLengthUnreadable;
  }
  const int start = input.CurrentPosition();
  const int length = static_cast<int>(std::min<uint32_t>(size, static_cast<uint32_t>(count - start)));

  // Every frame off the link is decoded into a fresh record, for which merging and parsing are
  // the same, and the runtime's flat-array parse is the quick one. It cannot tell a bad record
  // from one cut short by a zero tag, so any failure is decoded again the exact way below.
  if (message->ByteSizeLong() == 0) {
    if (message->ParsePartialFromArray(static_cast<const uint8_t*>(bytes) + start, length)) {
      return message->IsInitialized() ? 0 : qvproto::kFrameParseFailed;
    }
    message->Clear();  // back to the empty record it was
  }
  const int limit = input.PushLimit(length);
  if (!message->MergePartialFromCodedStream(&input) || !message->IsInitialized()) {
    return qvproto::kFrameParseFailed;
  }
  if (!input.ConsumedEntireMessage()) {
    return qvproto::kFrameEndedEarly;
  }
  input.PopLimit(limit);
  return 0;
}

namespace qvproto {

int writeFrame(const MessageLite& message, std::string& out) {
  const size_t frameSize = frameSizeOf(message);
  if (frameSize == 0) {
    return kFrameSerializeFailed;
  }
  out.resize(frameSize);
  if (!writeFrameTo(message, frameSize, reinterpret_cast<uint8_t*>(out.data()))) {
    out.clear();
    return kFrameSerializeFailed;
  }
  return 0;
}

}  // namespace qvproto
