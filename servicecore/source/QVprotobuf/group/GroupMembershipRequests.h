#pragma once

#include "servicecore/source/QVprotobuf/group/ConfirmInviteJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ConfirmJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/DeleteGroupMember.pb.h"
#include "servicecore/source/QVprotobuf/group/InviteJoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/JoinGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/SearchGroups.pb.h"

#include <cstdint>

// Fill rules of the requests that join, invite into, search and remove from groups. Text
// arguments: null means not given; `account` is the user name of the last login, empty (or null)
// before any. Each returns 0 or 171130; on 171130 nothing may be sent. Numbers the caller gives
// (answers, search type, confirmation mode) are sent unchanged, 0 included.
namespace qvproto {

inline constexpr uint32_t kJoinGroupType = 33;
inline constexpr uint32_t kConfirmJoinGroupType = 34;
inline constexpr uint32_t kInviteJoinGroupType = 35;
inline constexpr uint32_t kConfirmInviteJoinGroupType = 40;
inline constexpr uint32_t kSearchGroupsType = 41;  // answered by SearchGroupsRespInner
inline constexpr uint32_t kDeleteGroupMemberType = 43;

// The reason only when not empty. 171130: no group id.
int fillJoinGroup(JoinGroupInner& record, const char* account, const char* groupId, const char* reason);

// Answers the request of `member` to join. 171130: no group id or member.
int fillConfirmJoinGroup(ConfirmJoinGroupInner& record, const char* account, const char* groupId,
                         const char* member, int32_t answer);

// Answers an invitation by `invitor`. 171130: no group id or invitor.
int fillConfirmInviteJoinGroup(ConfirmInviteJoinGroupInner& record, const char* groupId,
                               const char* invitor, int32_t answer);

// One element per account, in order, repeats included; the reason whenever it is not null, an
// empty one included. 171130: no group id, no array, a count below 1, or a null account among
// the first `count`.
int fillInviteJoinGroup(InviteJoinGroupInner& record, const char* account, const char* groupId,
                        const char* reason, const char* const* members, int32_t count, int32_t confirm);

// The keywords whenever they are not null. Never refused: the message manager checks the words.
void fillSearchGroups(SearchGroupsInner& record, const char* account, int32_t searchType, const char* keywords);

// Removes one member. 171130: no group id or member.
int fillDeleteGroupMember(DeleteGroupMemberInner& record, const char* account, const char* groupId,
                          const char* member);

}  // namespace qvproto
