#pragma once

#include "servicecore/source/QVprotobuf/call/CallBackAction.pb.h"
#include "servicecore/source/QVprotobuf/call/QueryOfflineCall.pb.h"

#include <cstdint>

// Fill rules of the call-back request and of the query for a call announced while offline. Text
// arguments: null means not given. Both are answered by the envelope's result code alone.
namespace qvproto {

inline constexpr uint32_t kCallBackActionType = 56;
inline constexpr uint32_t kQueryOfflineCallType = 73;

// The two further numbers only when not empty. Returns 0, or 171130 (nothing may be sent) for a
// missing caller or called party.
int fillCallBackAction(CallBackActionInner& record, const char* src, const char* dest, const char* srcSerNum,
                       const char* destSerNum);

// The call id only when not empty: without one the query still goes, as an empty record.
void fillQueryOfflineCall(QueryOfflineCall& record, const char* callId);

}  // namespace qvproto
