/*
 * Fills the records that change a member's card, speaking state or role, and the user's message
 * rule for a group. Required ids are checked first, so a refusal sets nothing. Numbers pass
 * through unchanged except the role, which is mapped to one of two values.
 */
#include "servicecore/source/QVprotobuf/group/MemberAdminRequests.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

int fillModifyMemberCard(ModifyMemberCardInner& record, const char* member, const char* display, const char* tel,
                         const char* mail, const char* remark, const char* groupId) {
  if (!given(member) || !given(groupId)) {
    return kArgumentMissing;
  }
  record.set_groupid(groupId);
  record.set_memberid(member);
  // Null leaves the field absent and an empty text sets it; testing with given() would merge the
  // two cases.
  if (display != nullptr) {
    record.set_display(display);
  }
  if (tel != nullptr) {
    record.set_tel(tel);
  }
  if (mail != nullptr) {
    record.set_mail(mail);
  }
  if (remark != nullptr) {
    record.set_remark(remark);
  }
  return 0;
}

int fillForbidMemberSpeak(ForbidMemberSpeakInner& record, const char* account, const char* groupId,
                          const char* member, int32_t speakStatus) {
  if (!given(groupId) || !given(member)) {
    return kArgumentMissing;
  }
  record.set_username(orEmpty(account));
  record.set_groupid(groupId);
  record.set_member(member);
  record.set_speakstatus(static_cast<uint32_t>(speakStatus));
  return 0;
}

int fillSetGroupMemberRole(SetGroupMemberRoleInner& record, const char* groupId, const char* member, int32_t role) {
  if (!given(groupId) || !given(member)) {
    return kArgumentMissing;
  }
  record.set_groupid(groupId);
  record.set_member(member);
  // Roles of 3 and 7 both go out as 3; 2, 1, 0 and negative ones go out as 2, so no role is
  // refused.
  record.set_role(role > 2 ? 3 : 2);
  return 0;
}

int fillSetGroupMessageRule(SetGroupMessageRuleInner& record, const char* groupId, int32_t noticeFlag,
                            int32_t pushFlag) {
  if (!given(groupId)) {
    return kArgumentMissing;
  }
  record.set_groupid(groupId);
  // Both flags are set on each call, so a caller changing one must also pass the current value of
  // the other.
  record.set_isnotice(static_cast<uint32_t>(noticeFlag));
  record.set_ispushapns(static_cast<uint32_t>(pushFlag));
  return 0;
}

}  // namespace qvproto
