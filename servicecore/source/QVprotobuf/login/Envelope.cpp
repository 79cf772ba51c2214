#include "servicecore/source/QVprotobuf/login/Envelope.h"

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

#include <algorithm>
#include <climits>

namespace qvproto {

int fillRequestEnvelope(MsgLiteInner& envelope, uint32_t type, uint32_t clientNo,
                        const google::protobuf::MessageLite* inner) {
  envelope.set_type(type);
  envelope.set_clientno(clientNo);
  // The frame is written straight into the payload: a request is built on every send.
  if (inner != nullptr && writeFrame(*inner, *envelope.mutable_payload()) != 0) {
    envelope.clear_payload();
    return kRecordCodingFailed;
  }
  return 0;
}

int frameRequest(ProtoFrameBuffer& frame, uint32_t type, uint32_t clientNo,
                 const google::protobuf::MessageLite* inner) {
  MsgLiteInner envelope;
  if (fillRequestEnvelope(envelope, type, clientNo, inner) != 0 || frame.encodeMessage(&envelope) != 0) {
    return kRecordCodingFailed;
  }
  return 0;
}

int decodePayload(google::protobuf::MessageLite& inner, std::string_view payload, uint32_t plainLen) {
  size_t count = std::min<size_t>(payload.size(), INT32_MAX);
  if (plainLen != 0) {
    count = std::min<size_t>(count, plainLen);
  }
  const int result = ProtoFrameBuffer::decodeMessage(&inner, payload.data(), static_cast<int32_t>(count));
  return result == 0 ? 0 : kRecordCodingFailed;
}

}  // namespace qvproto
