#include "servicecore/source/QVprotobuf/meeting/ControlInterphoneMicResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateInterphoneResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateMultimediaMeetingResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/InterphoneRequests.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingAnswersJson.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingNotice.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingQueryRequests.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingRoomRequests.h"
#include "servicecore/source/QVprotobuf/meeting/SetConfUserState.pb.h"
#include "tests/servicecore/source/QVprotobuf/login/wire_bytes.h"

namespace {

TEST(MeetingRecords, TypeNamesAndWhatTheyDoNotKnow) {
  struct Case {
    const google::protobuf::MessageLite& prototype;
    const char* typeName;
  } cases[] = {
      {PublishVideoInner::default_instance(), "PublishVideoInner"},
      {SetConfUserStateInner::default_instance(), "SetConfUserStateInner"},
      {CreateMultimediaMeetingInner::default_instance(), "CreateMultimediaMeetingInner"},
      {CreateMultimediaMeetingRespInner::default_instance(), "CreateMultimediaMeetingRespInner"},
      {DismissMultimediaMeetingInner::default_instance(), "DismissMultimediaMeetingInner"},
      {DeleteMultimediaMeetingMemberInner::default_instance(), "DeleteMultimediaMeetingMemberInner"},
      {InviteJoinChatRoomInner::default_instance(), "InviteJoinChatRoomInner"},
      {InviteMemberInner::default_instance(), "InviteMemberInner"},
      {GetMeetingListInner::default_instance(), "GetMeetingListInner"},
      {GetMeetingListRespInner::default_instance(), "GetMeetingListRespInner"},
      {MeetingRoomInner::default_instance(), "MeetingRoomInner"},
      {GetMeetingMembersInner::default_instance(), "GetMeetingMembersInner"},
      {GetMeetingMembersRespInner::default_instance(), "GetMeetingMembersRespInner"},
      {MeetingMemberInner::default_instance(), "MeetingMemberInner"},
      {CreateInterphoneInner::default_instance(), "CreateInterphoneInner"},
      {CreateInterphoneRespInner::default_instance(), "CreateInterphoneRespInner"},
      {ControlInterphoneMicInner::default_instance(), "ControlInterphoneMicInner"},
      {ControlInterphoneMicRespInner::default_instance(), "ControlInterphoneMicRespInner"},
      {GetInterphoneMembersInner::default_instance(), "GetInterphoneMembersInner"},
      {GetInterphoneMembersRespInner::default_instance(), "GetInterphoneMembersRespInner"},
      {InterphoneMemberInner::default_instance(), "InterphoneMemberInner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typeName);
    EXPECT_EQ(c.prototype.GetTypeName(), c.typeName);
    expectKeepsUnknownFields(c.prototype);
  }
  EXPECT_EQ(SipMessageCmdDataInner::default_instance().GetTypeName(), "SipMessageCmdDataInner");
}

}  // namespace
