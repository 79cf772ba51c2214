#pragma once

#include "servicecore/source/QVprotobuf/meeting/GetMeetingList.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingMembers.pb.h"
#include "servicecore/source/QVprotobuf/meeting/PublishVideo.pb.h"

#include <cstdint>

// Fill rules of the meeting listings and of publishing the own video. Text arguments: null means
// not given; meeting types go unchanged and unchecked. Each returns 0 or 171130; on 171130
// nothing may be sent.
namespace qvproto {

inline constexpr uint32_t kGetMeetingListType = 50;     // answered by GetMeetingListRespInner
inline constexpr uint32_t kGetMeetingMembersType = 51;  // answered by GetMeetingMembersRespInner
inline constexpr uint32_t kPublishVideoType = 57;       // both answered by the result code alone
inline constexpr uint32_t kUnpublishVideoType = 58;

// The rooms of one meeting type, the keywords only when not empty. Never refused.
void fillGetMeetingList(GetMeetingListInner& record, int32_t meetingType, const char* keywords);

// The members of a voice or video meeting; an interphone meeting (type 3) asks with
// GetInterphoneMembersInner instead. 171130: no meeting number.
int fillGetMeetingMembers(GetMeetingMembersInner& record, int32_t meetingType, const char* meetingNo);

// The same record publishes (type 57) and withdraws (type 58). 171130: no meeting number.
int fillPublishVideo(PublishVideoInner& record, const char* meetingNo);

}  // namespace qvproto
