#pragma once

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"

#include <cstdint>
#include <string_view>

class ProtoFrameBuffer;

namespace google::protobuf {
class MessageLite;
}

// Wrapping inner records into the envelope MsgLiteInner and taking them out again.
namespace qvproto {

// Call signalling: answers and events of this type carry no client number of the request.
inline constexpr uint32_t kCallSignallingType = 127;

// Sets `type` and `clientNo`, and `payload` to the frame of `inner` (varint length included);
// a request without an inner record passes null and leaves `payload` absent. Enciphering the
// payload, and the re-login token, are the caller's steps after this one.
// Returns 0, or 171132 when `inner` cannot be framed.
int fillRequestEnvelope(MsgLiteInner& envelope, uint32_t type, uint32_t clientNo,
                        const google::protobuf::MessageLite* inner);

// fillRequestEnvelope, then the envelope's own frame into `frame`: the bytes for the link.
// Returns 0 or 171132.
int frameRequest(ProtoFrameBuffer& frame, uint32_t type, uint32_t clientNo,
                 const google::protobuf::MessageLite* inner);

// Decodes the inner record from an envelope's payload, already deciphered by the caller when the
// envelope carries `plainLen`. A non-zero `plainLen` limits the decode to that many bytes, and
// never past the payload, however large the number from the wire. Returns 0 or 171132.
int decodePayload(google::protobuf::MessageLite& inner, std::string_view payload, uint32_t plainLen);

}  // namespace qvproto
