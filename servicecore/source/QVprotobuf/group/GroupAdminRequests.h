#pragma once

#include "servicecore/source/QVprotobuf/group/CreateGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/DismissGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/ModifyGroup.pb.h"
#include "servicecore/source/QVprotobuf/group/QuitGroup.pb.h"

#include <cstdint>

// Fill rules of the requests that create, change, dismiss and leave a group. Text arguments are
// the C texts the client API hands down: null means not given. `account` is the user name of the
// last login, empty (or null) before any. Each returns 0 or 171130; on 171130 nothing may be sent.
// Every answer but the creation's is the envelope's result code alone.
namespace qvproto {

inline constexpr uint32_t kCreateGroupType = 30;  // answered by CreateGroupRespInner
inline constexpr uint32_t kDismissGroupType = 31;
inline constexpr uint32_t kQuitGroupType = 32;
inline constexpr uint32_t kModifyGroupType = 39;

// Passed as the group type when the creator gives none: the record then carries no type.
inline constexpr int32_t kNoGroupType = -1;

// Province, city, announcement and remark only when not empty; the group option (2 dismissable,
// 1 not, as the message manager sends it) only when above 0; isDiscuss 1 for a discussion group,
// else absent. 171130: no name.
int fillCreateGroup(CreateGroupInner& record, const char* account, const char* name, int32_t type,
                    const char* province, const char* city, int32_t scope, const char* declared,
                    int32_t permission, int32_t groupOption, const char* remark, bool discussion);

// Each text that is not null, empty ones included; each number only when above 0, so that 0
// leaves that datum unchanged. Field 1 is never set. 171130: no group id.
int fillModifyGroup(ModifyGroupInner& record, const char* groupId, const char* name, int32_t type,
                    const char* province, const char* city, int32_t scope, const char* declared,
                    int32_t permission, const char* remark);

// 171130: no group id.
int fillDismissGroup(DismissGroupInner& record, const char* account, const char* groupId);
int fillQuitGroup(QuitGroupInner& record, const char* account, const char* groupId);

}  // namespace qvproto
