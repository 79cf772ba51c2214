#include "servicecore/source/QVprotobuf/call/CallEvent.h"

#include "servicecore/source/QVprotobuf/call/DecimalText.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {
namespace {

// Fields an event carries besides its code and call id.
enum SentField : unsigned {
  kSendsCallType = 1u << 0,
  kSendsParties = 1u << 1,  // caller and called
  kSendsDisNumber = 1u << 2,
  kSendsUserData = 1u << 3,
  kSendsReason = 1u << 4,
  kSendsCause = 1u << 5,
  kSendsCustomData = 1u << 6,
  kSendsDescription = 1u << 7,
};

struct SentEvent {
  uint32_t event;
  unsigned fields;
};

// Most events name both parties and the number shown for the caller.
constexpr unsigned kSendsLeg = kSendsParties | kSendsDisNumber;
constexpr SentEvent kSentEvents[] = {
    {kCallInvite, kSendsCallType | kSendsLeg | kSendsUserData | kSendsDescription},
    {kCallAlerting, kSendsLeg | kSendsDescription},
    {kCallAnswer, kSendsLeg | kSendsDescription},
    {kCallAck, kSendsLeg | kSendsDescription},
    {kCallRelease, kSendsLeg | kSendsDescription},
    {kCallCancel, kSendsLeg},
    {kCallRefusal, kSendsLeg | kSendsReason},
    {kCallInfo, kSendsParties | kSendsCause | kSendsCustomData},
    {kCallTrying, kSendsLeg},
    {kCallProbeAnswer, kSendsParties | kSendsCause},
};

// The fields of a sent event, or 0 for an event this client never sends.
unsigned sentFields(uint32_t event) {
  for (const SentEvent& sent : kSentEvents) {
    if (sent.event == event) {
      return sent.fields;
    }
  }
  return 0;
}

constexpr int32_t kReasonModulus = 1000;
constexpr int32_t kDeclinedReason = 603;

}  // namespace

int fillCallEvent(CallEventDataInner& record, const OutgoingCallEvent& outgoing) {
  const unsigned fields = sentFields(outgoing.event);
  if (fields == 0 || outgoing.callId.empty()) {
    return kArgumentMissing;
  }
  record.set_callevent(outgoing.event);
  record.set_callid(std::string(outgoing.callId));
  if (fields & kSendsCallType) {
    record.set_isvoipcall(outgoing.callType);
  }
  if (fields & kSendsParties) {
    if (!outgoing.called.empty()) {
      record.set_called(std::string(outgoing.called));
    }
    if (!outgoing.caller.empty()) {
      record.set_caller(std::string(outgoing.caller));
    }
  }
  if (fields & kSendsDisNumber) {
    if (!outgoing.disNumber.empty()) {
      record.set_disnumber(std::string(outgoing.disNumber));
    }
  }
  if (fields & kSendsReason) {
    record.set_cause(refusalCause(outgoing.reason));
  }
  if (fields & kSendsCause) {
    record.set_cause(std::string(outgoing.cause));
  }
  if (fields & kSendsUserData) {
    if (!outgoing.userData.empty()) {
      record.set_userdata(std::string(outgoing.userData));
    }
  }
  if (fields & kSendsCustomData) {
    record.set_customdata(std::string(outgoing.customData));
  }
  return 0;
}

bool carriesDescription(uint32_t event) {
  return (sentFields(event) & kSendsDescription) != 0;
}

std::string refusalCause(int32_t reason) {
  const int32_t kept = reason < 0 ? 0 : reason % kReasonModulus;
  return std::to_string(kept == 0 ? kDeclinedReason : kept);
}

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
