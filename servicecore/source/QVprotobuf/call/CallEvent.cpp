#include "servicecore/source/QVprotobuf/call/CallEvent.h"

#include "servicecore/source/QVprotobuf/call/DecimalText.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

int32_t refusalReason(const CallEventDataInner& record) {
  return leadingDecimal(record.cause());
}

int frameCallEvent(ProtoFrameBuffer& frame, uint32_t clientNo, const CallEventDataInner& record) {
  if (record.has_sdp() && !record.sdp().IsInitialized()) {
    return kCallDescriptionNotSent;
  }
  MsgLiteInner envelope;
  envelope.set_type(kCallSignallingType);
  envelope.set_clientno(clientNo);
  if (writeFrame(record, *envelope.mutable_payload()) != 0) {
    return kCallEventCodingFailed;
  }
  return frame.encodeMessage(&envelope) == 0 ? 0 : kRecordCodingFailed;
}

int decodeCallEvent(CallEventDataInner& record, std::string_view payload, uint32_t plainLen) {
  return decodePayload(record, payload, plainLen) == 0 ? 0 : kCallEventCodingFailed;
}

}  // namespace qvproto
