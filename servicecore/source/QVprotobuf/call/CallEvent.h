#pragma once

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"

#include <cstdint>
#include <string>
#include <string_view>

class ProtoFrameBuffer;

// Call signalling: one CallEventDataInner per call event, carried under envelope type 127 both
// ways (qvproto::kCallSignallingType). An event this client sends is a request with a client
// number, answered by the result code alone; an event the service sends is a push without one.
// The session description inside is built and read with SessionDescription.h.
namespace qvproto {

// Event codes (callEvent). Codes 5, 9, 12 and 14 exist between them, unused.
inline constexpr uint32_t kCallInvite = 1;
inline constexpr uint32_t kCallAlerting = 2;
inline constexpr uint32_t kCallProgress = 3;  // received only
inline constexpr uint32_t kCallAnswer = 4;
inline constexpr uint32_t kCallAck = 6;
inline constexpr uint32_t kCallRelease = 7;
inline constexpr uint32_t kCallCancel = 8;
inline constexpr uint32_t kCallRefusal = 10;
inline constexpr uint32_t kCallInfo = 11;
inline constexpr uint32_t kCallTrying = 13;
inline constexpr uint32_t kCallProbe = 15;  // received only
inline constexpr uint32_t kCallProbeAnswer = 16;

// Call types of isVoipCall and callType.
inline constexpr uint32_t kVoiceCall = 0;
inline constexpr uint32_t kVideoCall = 1;

// What an event that this client sends may carry; each event takes only its own fields.
struct OutgoingCallEvent {
  uint32_t event = 0;
  std::string_view callId;
  uint32_t callType = kVoiceCall;  // invite
  std::string_view caller;
  std::string_view called;
  std::string_view disNumber;   // invite: the own account again
  std::string_view userData;    // invite: items "key=value;"
  int32_t reason = 0;           // refusal
  std::string_view cause;       // information; probe answer ("0" when the call exists here)
  std::string_view customData;  // information
};

// Sets callEvent, callId and the fields the event carries: an invite the call type in isVoipCall,
// 0 included; caller, called, display number and user data each only when not empty; a refusal
// its reason as refusalCause() gives it; information its cause and custom data and a probe answer
// its cause, each also when empty. Returns 0, or 171130 (nothing may be sent) for an event this
// client never sends or an empty call id. The description is the caller's to add.
int fillCallEvent(CallEventDataInner& record, const OutgoingCallEvent& outgoing);

// Whether an event of this code carries the call's session description when it is sent:
// invite, alerting, answer, acknowledgement and release.
bool carriesDescription(uint32_t event);

// The reason of a refusal as sent: reduced to 0 to 999 (modulo 1000; a negative reason counts as
// 0), and "603" for 0.
std::string refusalCause(int32_t reason);

// The reason of a received refusal: the decimal number at the start of its cause, 0 without one.
int32_t refusalReason(const CallEventDataInner& record);

// The envelope of type 127 with `clientNo` around `record`, framed for the link. Returns 0;
// 171502 when the event's description is incomplete (an origin or audio section missing, or a
// part of one), so that no half-built description goes out; 171501 when the event itself cannot
// be encoded; 171132 when the envelope cannot. Nothing is framed on failure.
int frameCallEvent(ProtoFrameBuffer& frame, uint32_t clientNo, const CallEventDataInner& record);

// The pushed event in an envelope's payload (deciphered by the caller when the envelope has a
// plain length). Returns 0, or 171501 when it does not decode: broken bytes, a missing event
// code or call id, or a description without its required lines.
int decodeCallEvent(CallEventDataInner& record, std::string_view payload, uint32_t plainLen);

}  // namespace qvproto
