#pragma once

#include "servicecore/source/QVprotobuf/group/CreateGroupResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupDetailResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroupsResp.pb.h"
#include "servicecore/source/QVprotobuf/group/QueryGroupMemberCardResp.pb.h"
#include "servicecore/source/QVprotobuf/group/SearchGroupsResp.pb.h"

#include <optional>
#include <string>

// Callback JSON of the group answers that carry data. A key is written only when its field is
// present, except "isDiscuss", which is always written: true only for a field present and 1.
// The answer to creating a group hands on CreateGroupRespInner::groupId as it is, when present.
// A list answer without entries gives nothing, not an empty array.
namespace qvproto {

// Type 36, always an object. Keys in order: createdate, declared, name, owner, type, province,
// city, remark (Base64 of its bytes), scope, numbers, isNotice, apple, permission, isDiscuss.
std::string groupDetailJson(const GetGroupDetailRespInner& record);

// Type 37: {"groups":[...]}, each with groupId, name, owner, permission, isNotice, scope,
// numbers, createdate, isDiscuss.
std::optional<std::string> ownGroupsJson(const GetOwnerGroupsRespInner& record);

// Type 41: {"groups":[...]}, each with groupId, name, owner, permission, declared, scope, numbers.
std::optional<std::string> searchGroupsJson(const SearchGroupsRespInner& record);

// Type 42: groupid, then {"members":[...]}, each with nickName, member, speakState, role, sex.
std::optional<std::string> groupMembersJson(const GetGroupMembersRespInner& record);

// Type 44, always an object. Keys in order: display, groupid, mail, member, phone, remark (plain
// text), speakState, role, sex.
std::string memberCardJson(const QueryGroupMemberCardRespInner& record);

}  // namespace qvproto
