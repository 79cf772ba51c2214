#pragma once

#include "servicecore/source/QVprotobuf/group/ForbidMemberSpeak.pb.h"
#include "servicecore/source/QVprotobuf/group/ModifyMemberCard.pb.h"
#include "servicecore/source/QVprotobuf/group/SetGroupMemberRole.pb.h"
#include "servicecore/source/QVprotobuf/group/SetGroupMessagRule.pb.h"

#include <cstdint>

// Fill rules of the requests that administer members of a group and the user's message rule.
// Text arguments: null means not given; `account` is the user name of the last login, empty (or
// null) before any. Each returns 0 or 171130; on 171130 nothing may be sent. Every answer is the
// envelope's result code alone.
namespace qvproto {

inline constexpr uint32_t kForbidMemberSpeakType = 38;
inline constexpr uint32_t kModifyMemberCardType = 45;
inline constexpr uint32_t kSetGroupMessageRuleType = 46;
inline constexpr uint32_t kSetGroupMemberRoleType = 74;

// Arguments in the client API's order; the record puts the group first. Display name, telephone,
// mail and remark whenever not null, empty ones included. 171130: no member or group id.
int fillModifyMemberCard(ModifyMemberCardInner& record, const char* member, const char* display, const char* tel,
                         const char* mail, const char* remark, const char* groupId);

// The speaking state as the caller gives it, its 32 bits unchanged. 171130: no group id or member.
int fillForbidMemberSpeak(ForbidMemberSpeakInner& record, const char* account, const char* groupId,
                          const char* member, int32_t speakStatus);

// The service knows two roles: a requested role above 2 is sent as 3, every other as 2.
// 171130: no group id or member.
int fillSetGroupMemberRole(SetGroupMemberRoleInner& record, const char* groupId, const char* member, int32_t role);

// The two flags as the message manager codes them (1 on, 2 off), unchanged. 171130: no group id.
int fillSetGroupMessageRule(SetGroupMessageRuleInner& record, const char* groupId, int32_t noticeFlag,
                            int32_t pushFlag);

}  // namespace qvproto
