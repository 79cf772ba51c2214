// The group requests of the service manager and the group answers that carry data. Every record
// that names its sender carries the own account, the user name of the last login.

#include <optional>
#include <string>

#include "servicecore/source/QVprotobuf/group/GroupAdminRequests.h"
#include "servicecore/source/QVprotobuf/group/GroupAnswersJson.h"
#include "servicecore/source/QVprotobuf/group/GroupMembershipRequests.h"
#include "servicecore/source/QVprotobuf/group/GroupQueryRequests.h"
#include "servicecore/source/QVprotobuf/group/MemberAdminRequests.h"
#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"

// Turns the client's group calls into wire records and queues them, and turns the group answers
// that carry data into a text for a callback. A request method fills a local record through a
// qvproto function, returns kArgumentMissing with nothing queued where that fill reports a
// failure, and otherwise passes the record on with its request type. An answer method gives
// onTextAnswer an empty record, the callback and a function that makes the text from the record.
// The state read here is the own account, which OwnAccount copies under loginLock_.
int QVserviceManage::AsynCreateGroup(uint32_t* clientNo, const char* name, int32_t type,
                                     const char* province, const char* city, int32_t scope,
                                     const char* declared, int32_t permission,
                                     int32_t groupOption, const char* remark, bool discussion) {
  CreateGroupInner record;
  if (qvproto::fillCreateGroup(record, OwnAccount().c_str(), name, type, province, city, scope,
                               declared, permission, groupOption, remark, discussion) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kCreateGroupType, &record);
}

int QVserviceManage::AsynDismissGroup(uint32_t* clientNo, const char* groupId) {
  DismissGroupInner record;
  // OwnAccount returns a temporary string that lives to the end of this condition, so the account
  // pointer is good for the fill alone and must not be kept for a later line.
  if (qvproto::fillDismissGroup(record, OwnAccount().c_str(), groupId) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kDismissGroupType, &record);
}

int QVserviceManage::AsynQuitGroup(uint32_t* clientNo, const char* groupId) {
  QuitGroupInner record;
  // A failed fill returns before PutMsgLiteRequest is reached, so a refused call leaves the
  // caller's clientNo as it was.
  if (qvproto::fillQuitGroup(record, OwnAccount().c_str(), groupId) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kQuitGroupType, &record);
}

int QVserviceManage::AsynJoinGroup(uint32_t* clientNo, const char* groupId, const char* reason) {
  JoinGroupInner record;
  // The reason goes to the fill untested, like the group id. Which of them may be absent is
  // decided there, and any nonzero result comes back as the same kArgumentMissing.
  if (qvproto::fillJoinGroup(record, OwnAccount().c_str(), groupId, reason) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kJoinGroupType, &record);
}

int QVserviceManage::AsynConfirmJoinGroup(uint32_t* clientNo, const char* groupId,
                                          const char* member, int32_t answer) {
  ConfirmJoinGroupInner record;
  // The record names two accounts, the own one as the sender and member as the one the answer is
  // about. Both are plain text pointers, so swapping them would still compile.
  if (qvproto::fillConfirmJoinGroup(record, OwnAccount().c_str(), groupId, member, answer) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kConfirmJoinGroupType, &record);
}

int QVserviceManage::AsynInviteJoinGroup(uint32_t* clientNo, const char* groupId,
                                         const char* reason, const char* const* members,
                                         int32_t count, int32_t confirm) {
  InviteJoinGroupInner record;
  // The array and its length travel together: count must not exceed the number of pointers in
  // members.
  if (qvproto::fillInviteJoinGroup(record, OwnAccount().c_str(), groupId, reason, members, count,
                                   confirm) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kInviteJoinGroupType, &record);
}

int QVserviceManage::AsynGetGroupDetail(uint32_t* clientNo, const char* groupId) {
  GetGroupDetailInner record;
  if (qvproto::fillGetGroupDetail(record, OwnAccount().c_str(), groupId) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kGetGroupDetailType, &record);
}

int QVserviceManage::AsynGetOwnerGroups(uint32_t* clientNo, const char* borderGroupId,
                                        int32_t pageSize, int32_t groupType) {
  GetOwnerGroupsInner record;
  // No result is tested here, so this query is not refused with kArgumentMissing, whatever
  // borderGroupId is.
  qvproto::fillGetOwnerGroups(record, OwnAccount().c_str(), borderGroupId, pageSize, groupType);
  // TakeClientNo settles the number first and it is then passed by value, where most requests here
  // hand the caller's pointer on to PutMsgLiteRequest.
  return PutMsgLiteRequestFixedNo(TakeClientNo(clientNo), qvproto::kGetOwnerGroupsType, &record);
}

int QVserviceManage::AsynForbidMemberSpeak(uint32_t* clientNo, const char* groupId,
                                           const char* member, int32_t speakStatus) {
  ForbidMemberSpeakInner record;
  // speakStatus is passed on as given; no range is tested in this method.
  if (qvproto::fillForbidMemberSpeak(record, OwnAccount().c_str(), groupId, member,
                                     speakStatus) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kForbidMemberSpeakType, &record);
}

int QVserviceManage::AsynModifyGroup(uint32_t* clientNo, const char* groupId, const char* name,
                                     int32_t type, const char* province, const char* city,
                                     int32_t scope, const char* declared, int32_t permission,
                                     const char* remark) {
  ModifyGroupInner record;
  // Unlike AsynCreateGroup, this passes no own account, and neither a group option nor the
  // discussion flag, so those two cannot be changed through this call.
  if (qvproto::fillModifyGroup(record, groupId, name, type, province, city, scope, declared,
                               permission, remark) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kModifyGroupType, &record);
}

int QVserviceManage::AsynConfirmInviteJoinGroup(uint32_t* clientNo, const char* groupId,
                                                const char* invitor, int32_t answer) {
  ConfirmInviteJoinGroupInner record;
  // Here the second account is the inviting one, and the own account is not passed: the record
  // does not name who answers.
  if (qvproto::fillConfirmInviteJoinGroup(record, groupId, invitor, answer) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kConfirmInviteJoinGroupType, &record);
}

int QVserviceManage::AsynSearchGroups(uint32_t* clientNo, int32_t searchType,
                                      const char* keywords) {
  SearchGroupsInner record;
  // The own account is passed, but as in AsynGetOwnerGroups no result is tested, so a search is
  // queued whatever the keywords are.
  qvproto::fillSearchGroups(record, OwnAccount().c_str(), searchType, keywords);
  return PutMsgLiteRequest(clientNo, qvproto::kSearchGroupsType, &record);
}

int QVserviceManage::AsynGetGroupMembers(uint32_t* clientNo, const char* groupId,
                                         const char* borderMember, int32_t pageSize) {
  GetGroupMembersInner record;
  // Unlike the query for the own groups, this one can be refused. The test stands before
  // TakeClientNo, so a refused call uses up no client number.
  if (qvproto::fillGetGroupMembers(record, OwnAccount().c_str(), groupId, borderMember,
                                   pageSize) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequestFixedNo(TakeClientNo(clientNo), qvproto::kGetGroupMembersType, &record);
}

int QVserviceManage::AsynDeleteGroupMember(uint32_t* clientNo, const char* groupId,
                                           const char* member) {
  DeleteGroupMemberInner record;
  // Removing a member names two accounts, the sender and the one to go; AsynQuitGroup, where both
  // are the same, passes just the own one.
  if (qvproto::fillDeleteGroupMember(record, OwnAccount().c_str(), groupId, member) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kDeleteGroupMemberType, &record);
}

int QVserviceManage::AsynQueryGroupMemberCard(uint32_t* clientNo, const char* groupId,
                                              const char* member) {
  QueryGroupMemberCardInner record;
  // The card is asked for by group and member only, without the own account.
  if (qvproto::fillQueryGroupMemberCard(record, groupId, member) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kQueryGroupMemberCardType, &record);
}

int QVserviceManage::AsynModifyMemberCard(uint32_t* clientNo, const char* member,
                                          const char* display, const char* tel, const char* mail,
                                          const char* remark, const char* groupId) {
  ModifyMemberCardInner record;
  // groupId comes last, not first as in the other member calls, and the fill takes it in that
  // place too. A caller who follows the usual order would pass the group as the member without a
  // compile error.
  if (qvproto::fillModifyMemberCard(record, member, display, tel, mail, remark, groupId) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kModifyMemberCardType, &record);
}

int QVserviceManage::AsynSetGroupMessageRule(uint32_t* clientNo, const char* groupId,
                                             int32_t notice, int32_t push) {
  SetGroupMessageRuleInner record;
  // notice and push have the same type and stand side by side, so their order has to match the
  // fill's by hand.
  if (qvproto::fillSetGroupMessageRule(record, groupId, notice, push) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kSetGroupMessageRuleType, &record);
}

int QVserviceManage::AsynSetGroupMemberRole(uint32_t* clientNo, const char* groupId,
                                            const char* member, int32_t role) {
  SetGroupMemberRoleInner record;
  if (qvproto::fillSetGroupMemberRole(record, groupId, member, role) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kSetGroupMemberRoleType, &record);
}

int QVserviceManage::onAsynCreateGroup(const MsgLiteInner& envelope) {
  CreateGroupRespInner record;
  // The record is passed by reference and captured by the lambda as well, so the lambda must run
  // after the decoding to see the answer's fields.
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onCreateGroup, "onCreateGroup",
                      "groupid", [&record]() -> std::optional<std::string> {
                        // An answer without a group id gives no text at all, which keeps it apart
                        // from an id that is present but has no characters.
                        if (!record.has_groupid()) return std::nullopt;
                        return record.groupid();
                      });
}

int QVserviceManage::onAsynGetGroupDetail(const MsgLiteInner& envelope) {
  GetGroupDetailRespInner record;
  // The finished text is wrapped in an optional, so that this lambda yields the same kind of
  // result as the one in onAsynCreateGroup, which may have no text.
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onQueryGroupDetail,
                      "onQueryGroupDetail", "jsonString",
                      [&record] { return std::optional(qvproto::groupDetailJson(record)); });
}

int QVserviceManage::onAsynGetOwnerGroups(const MsgLiteInner& envelope) {
  GetOwnerGroupsRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onQueryOwnGroup, "onQueryOwnGroup",
                      "jsonString", [&record] { return qvproto::ownGroupsJson(record); });
}

int QVserviceManage::onAsynSearchGroups(const MsgLiteInner& envelope) {
  SearchGroupsRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onSearchPublicGroup,
                      "onSearchPubliGroups", "jsonString",
                      [&record] { return qvproto::searchGroupsJson(record); });
}

int QVserviceManage::onAsynGetGroupMembers(const MsgLiteInner& envelope) {
  GetGroupMembersRespInner record;
  // The lambda holds a reference to the local record. It is valid only while this method runs, so
  // the text must be made within the call and not stored for later.
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onQueryGroupMember,
                      "onQueryGroupMember", "jsonString",
                      [&record] { return qvproto::groupMembersJson(record); });
}

int QVserviceManage::onAsynQueryGroupMemberCard(const MsgLiteInner& envelope) {
  QueryGroupMemberCardRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onQueryGroupMemberCard,
                      "onQueryGroupMemberCard", "jsonString",
                      [&record] { return std::optional(qvproto::memberCardJson(record)); });
}
