#pragma once

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"

#include <cstdint>
#include <string>
#include <string_view>

class ProtoFrameBuffer;

// Call signalling: one CallEventDataInner per call event, carried under envelope type 127 both
// ways (qvproto::kCallSignallingType). An event this client sends is a request with a client
// number, answered by the result code alone; an event the service sends is a push without one.
// The call layer fills the events it sends (QVcallProtobufLayer::EncodeCallEventProtobuf) and
// frames them here; the session description inside is built and read with SessionDescription.h.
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
