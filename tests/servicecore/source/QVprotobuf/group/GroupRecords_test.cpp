#include "servicecore/source/QVprotobuf/group/GroupAdminRequests.h"
#include "servicecore/source/QVprotobuf/group/GroupAnswersJson.h"
#include "servicecore/source/QVprotobuf/group/GroupMembershipRequests.h"
#include "servicecore/source/QVprotobuf/group/GroupQueryRequests.h"
#include "servicecore/source/QVprotobuf/group/MemberAdminRequests.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

TEST(GroupRecords, TypeNamesAndWhatTheyDoNotKnow) {
  struct Case {
    const google::protobuf::MessageLite& prototype;
    const char* typeName;
  } cases[] = {
      {CreateGroupInner::default_instance(), "CreateGroupInner"},
      {ModifyGroupInner::default_instance(), "ModifyGroupInner"},
      {DismissGroupInner::default_instance(), "DismissGroupInner"},
      {QuitGroupInner::default_instance(), "QuitGroupInner"},
      {InviteJoinGroupInner::default_instance(), "InviteJoinGroupInner"},
      {JoinGroupInner::default_instance(), "JoinGroupInner"},
      {ConfirmJoinGroupInner::default_instance(), "ConfirmJoinGroupInner"},
      {ConfirmInviteJoinGroupInner::default_instance(), "ConfirmInviteJoinGroupInner"},
      {SearchGroupsInner::default_instance(), "SearchGroupsInner"},
      {DeleteGroupMemberInner::default_instance(), "DeleteGroupMemberInner"},
      {QueryGroupMemberCardInner::default_instance(), "QueryGroupMemberCardInner"},
      {GetGroupDetailInner::default_instance(), "GetGroupDetailInner"},
      {GetOwnerGroupsInner::default_instance(), "GetOwnerGroupsInner"},
      {GetGroupMembersInner::default_instance(), "GetGroupMembersInner"},
      {ModifyMemberCardInner::default_instance(), "ModifyMemberCardInner"},
      {ForbidMemberSpeakInner::default_instance(), "ForbidMemberSpeakInner"},
      {SetGroupMemberRoleInner::default_instance(), "SetGroupMemberRoleInner"},
      {SetGroupMessageRuleInner::default_instance(), "SetGroupMessageRuleInner"},
      {CreateGroupRespInner::default_instance(), "CreateGroupRespInner"},
      {GetOwnerGroupsRespInner::default_instance(), "GetOwnerGroupsRespInner"},
      {GroupSimpleInfo::default_instance(), "GroupSimpleInfo"},
      {GetGroupDetailRespInner::default_instance(), "GetGroupDetailRespInner"},
      {QueryGroupMemberCardRespInner::default_instance(), "QueryGroupMemberCardRespInner"},
      {GetGroupMembersRespInner::default_instance(), "GetGroupMembersRespInner"},
      {GroupMemberInner::default_instance(), "GroupMemberInner"},
      {SearchGroupsRespInner::default_instance(), "SearchGroupsRespInner"},
      {GroupSearchInfo::default_instance(), "GroupSearchInfo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeName);
    EXPECT_EQ(c.prototype.GetTypeName(), c.typeName);
    expectKeepsUnknownFields(c.prototype);
  }
}

}  // namespace
