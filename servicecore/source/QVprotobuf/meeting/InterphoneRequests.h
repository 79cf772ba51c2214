#pragma once

#include "servicecore/source/QVprotobuf/meeting/ControlInterphoneMic.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateInterphone.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetInterphoneMembers.pb.h"

#include <cstdint>

// Fill rules of the interphone (push-to-talk) requests. Text arguments: null means not given.
// Each returns 0 or 171130; on 171130 nothing may be sent. The answers' records are read as
// they are: CreateInterphoneRespInner::interphoneId, ControlInterphoneMicRespInner::controller
// (the account that now holds the microphone) and GetInterphoneMembersRespInner
// (MeetingAnswersJson.h).
namespace qvproto {

inline constexpr uint32_t kCreateInterphoneType = 53;
inline constexpr uint32_t kControlInterphoneMicType = 54;
inline constexpr uint32_t kGetInterphoneMembersType = 55;

// Meeting type of an interphone meeting.
inline constexpr int32_t kInterphoneMeetingType = 3;

// One element per account, in order, repeats included. 171130: no array, a count below 1, or a
// null account among the first `count`.
int fillCreateInterphone(CreateInterphoneInner& record, const char* const* members, int32_t count);

// micAction 1 takes the microphone, 2 gives it back. 171130: no interphone id.
int fillControlInterphoneMic(ControlInterphoneMicInner& record, bool take, const char* interphoneId);

// 171130: no interphone id.
int fillGetInterphoneMembers(GetInterphoneMembersInner& record, const char* interphoneId);

}  // namespace qvproto
