#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace google::protobuf {
class MessageLite;
}

// One wire record framed as its serialised size (a base-128 varint) followed by its bytes: the
// form of every envelope on the link and of every record inside an envelope's payload.
// Each request builder and answer handler keeps its own on its stack; never shared between threads.
class ProtoFrameBuffer {
 public:
  ProtoFrameBuffer() = default;
  ~ProtoFrameBuffer();
  ProtoFrameBuffer(const ProtoFrameBuffer&) = delete;
  ProtoFrameBuffer& operator=(const ProtoFrameBuffer&) = delete;

  // Frames `message` into this buffer. Returns 0; 171100 for a null record (buffer unchanged);
  // 171101 when the record lacks a required field or is too large, leaving length() 0. An
  // incomplete record is refused here rather than left to the runtime's fatal check.
  int encodeMessage(const google::protobuf::MessageLite* message);

  // Merges the frame at the start of `bytes` into `message` (which the caller makes fresh; it is
  // not cleared). Reads at most `count` bytes, and at most 64 MiB, ignoring anything after the
  // frame; a declared size past them is cut to them. Records nest at most 100 levels deep.
  // Returns 0; 171100 for null arguments or count <= 0;
  // 171102 for an unreadable length; 171103 when the record does not parse or lacks a required
  // field; 171104 when a zero or end-group tag ends it inside its length. On failure the record
  // may be partly filled. Uses nothing of this buffer's own block.
  static int decodeMessage(google::protobuf::MessageLite* message, const void* bytes, int32_t count);

  // The frame: varint size, then the record. The block behind it holds 8 zero bytes more.
  const uint8_t* data() const { return data_; }
  int32_t length() const { return length_; }
  std::string_view bytes() const { return {reinterpret_cast<const char*>(data_), static_cast<size_t>(length_)}; }

 private:
  bool reserve(size_t blockSize);

  // Most frames (a chat line, a notice, an answer) fit here and cost no allocation.
  static constexpr size_t kInlineCapacity = 256;

  uint8_t* data_ = nullptr;  // inline_ or a heap block
  size_t capacity_ = 0;
  int32_t length_ = 0;
  uint8_t inline_[kInlineCapacity];
};

namespace qvproto {

// The frame of `message` into `out`, replacing its contents: the same bytes and results as
// ProtoFrameBuffer::encodeMessage (0 or 171101), for callers that keep the frame in a string.
int writeFrame(const google::protobuf::MessageLite& message, std::string& out);

}  // namespace qvproto
