/*
 * Fills the records of the group queries. Paging keeps no state here: for the next page the caller
 * passes the border id again. Only the queries that need a group or member can refuse, and they do
 * so before setting a field.
 */
#include "servicecore/source/QVprotobuf/group/GroupQueryRequests.h"

#include "servicecore/source/QVprotobuf/group/AccountAndGroup.h"
#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

int fillGetGroupDetail(GetGroupDetailInner& record, const char* account, const char* groupId) {
  return fillAccountAndGroup(record, account, groupId);
}

void fillGetOwnerGroups(GetOwnerGroupsInner& record, const char* account, const char* borderGroupId,
                        int32_t pageSize, int32_t groupType) {
  record.set_username(orEmpty(account));
  // Null and empty alike leave the border absent, so the request names no starting point.
  if (given(borderGroupId)) {
    record.set_bordergroupid(borderGroupId);
  }
  record.set_pagesize(static_cast<uint32_t>(pageSize));
  // Tested against 0, not for being above it, so a negative type is sent too, as its unsigned 32
  // bits.
  if (groupType != 0) {
    record.set_grouptype(static_cast<uint32_t>(groupType));
  }
}

int fillGetGroupMembers(GetGroupMembersInner& record, const char* account, const char* groupId,
                        const char* borderMember, int32_t pageSize) {
  if (!given(groupId)) {
    return kArgumentMissing;
  }
  record.set_groupid(groupId);
  record.set_username(orEmpty(account));
  if (given(borderMember)) {
    record.set_bordermember(borderMember);
  }
  record.set_pagesize(static_cast<uint32_t>(pageSize));
  return 0;
}

// No account goes into this record. The order of the setters does not matter to the bytes, since
// protobuf orders fields by number.
int fillQueryGroupMemberCard(QueryGroupMemberCardInner& record, const char* groupId, const char* member) {
  if (!given(groupId) || !given(member)) {
    return kArgumentMissing;
  }
  record.set_member(member);
  record.set_groupid(groupId);
  return 0;
}

}  // namespace qvproto
