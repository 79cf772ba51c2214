/*
 * Fills the records for joining, inviting, answering, searching and removing. Where a function can
 * refuse, it checks its arguments before the first setter, so the record is then unchanged. A
 * missing account is no ground for refusal; orEmpty supplies a text in its place. Caller numbers
 * are cast to unsigned with their 32 bits kept: 0 stays 0 and -1 becomes 4294967295.
 */
#include "servicecore/source/QVprotobuf/group/GroupMembershipRequests.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

int fillJoinGroup(JoinGroupInner& record, const char* account, const char* groupId, const char* reason) {
  if (!given(groupId)) {
    return kArgumentMissing;
  }
  record.set_useracc(orEmpty(account));
  record.set_groupid(groupId);
  // An empty reason is dropped here, whereas fillInviteJoinGroup sends it.
  if (given(reason)) {
    record.set_reason(reason);
  }
  return 0;
}

int fillConfirmJoinGroup(ConfirmJoinGroupInner& record, const char* account, const char* groupId,
                         const char* member, int32_t answer) {
  if (!given(groupId) || !given(member)) {
    return kArgumentMissing;
  }
  record.set_useracc(orEmpty(account));
  record.set_groupid(groupId);
  record.set_member(member);
  record.set_acktype(static_cast<uint32_t>(answer));
  return 0;
}

// Takes no account, unlike the answer to a join request: this record gets only the group, the
// invitor and the answer.
int fillConfirmInviteJoinGroup(ConfirmInviteJoinGroupInner& record, const char* groupId,
                               const char* invitor, int32_t answer) {
  if (!given(groupId) || !given(invitor)) {
    return kArgumentMissing;
  }
  record.set_groupid(groupId);
  record.set_invitor(invitor);
  record.set_acktype(static_cast<uint32_t>(answer));
  return 0;
}

int fillInviteJoinGroup(InviteJoinGroupInner& record, const char* account, const char* groupId,
                        const char* reason, const char* const* members, int32_t count, int32_t confirm) {
  // The list check has to precede the loop, which reads `count` elements and passes each to
  // add_members, where a null pointer is not allowed.
  if (!given(groupId) || !givenList(members, count)) {
    return kArgumentMissing;
  }
  record.set_username(orEmpty(account));
  record.set_groupid(groupId);
  if (reason != nullptr) {
    record.set_reason(reason);
  }
  // Reserves room only; the elements themselves come from the loop.
  record.mutable_members()->Reserve(count);
  for (int32_t i = 0; i < count; ++i) {
    record.add_members(members[i]);
  }
  record.set_confirm(static_cast<uint32_t>(confirm));
  return 0;
}

void fillSearchGroups(SearchGroupsInner& record, const char* account, int32_t searchType, const char* keywords) {
  record.set_useracc(orEmpty(account));
  record.set_searchtype(static_cast<uint32_t>(searchType));
  if (keywords != nullptr) {
    record.set_keywords(keywords);
  }
}

int fillDeleteGroupMember(DeleteGroupMemberInner& record, const char* account, const char* groupId,
                          const char* member) {
  if (!given(groupId) || !given(member)) {
    return kArgumentMissing;
  }
  record.set_useracc(orEmpty(account));
  record.set_groupid(groupId);
  // The field is a list, so filling the same record twice would append a second member, not
  // replace the first. Start from an empty record.
  record.add_members(member);
  return 0;
}

}  // namespace qvproto
