#pragma once

#include "servicecore/source/QVprotobuf/group/GetGroupDetail.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupMembers.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroups.pb.h"
#include "servicecore/source/QVprotobuf/group/QueryGroupMemberCard.pb.h"

#include <cstdint>

// Fill rules of the group queries. Text arguments: null means not given; `account` is the user
// name of the last login, empty (or null) before any. Each returns 0 or 171130; on 171130 nothing
// may be sent. Page sizes go unchanged and unchecked, 0 included.
namespace qvproto {

inline constexpr uint32_t kGetGroupDetailType = 36;        // answered by GetGroupDetailRespInner
inline constexpr uint32_t kGetOwnerGroupsType = 37;        // answered by GetOwnerGroupsRespInner
inline constexpr uint32_t kGetGroupMembersType = 42;       // answered by GetGroupMembersRespInner
inline constexpr uint32_t kQueryGroupMemberCardType = 44;  // answered by QueryGroupMemberCardRespInner

// 171130: no group id.
int fillGetGroupDetail(GetGroupDetailInner& record, const char* account, const char* groupId);

// One page of the user's own groups, after `borderGroupId` when it is not empty; the group type
// only when not 0. Never refused.
void fillGetOwnerGroups(GetOwnerGroupsInner& record, const char* account, const char* borderGroupId,
                        int32_t pageSize, int32_t groupType);

// One page of a group's members, after `borderMember` when it is not empty. 171130: no group id.
int fillGetGroupMembers(GetGroupMembersInner& record, const char* account, const char* groupId,
                        const char* borderMember, int32_t pageSize);

// The member first, then the group. 171130: no group id or member.
int fillQueryGroupMemberCard(QueryGroupMemberCardInner& record, const char* groupId, const char* member);

}  // namespace qvproto
