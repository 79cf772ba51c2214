/*
 * Copies callers' arguments into the protobuf records for listing meetings, listing a meeting's
 * members and publishing video. A required meeting number is checked before the first setter, so a
 * refused record stays as it came in.
 */
#include "servicecore/source/QVprotobuf/meeting/MeetingQueryRequests.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

namespace qvproto {

void fillGetMeetingList(GetMeetingListInner& record, int32_t meetingType, const char* keywords) {
  // A negative type wraps around: -1 becomes 4294967295.
  record.set_meetingtype(static_cast<uint32_t>(meetingType));
  if (given(keywords)) {
    record.set_keywords(keywords);
  }
}

int fillGetMeetingMembers(GetMeetingMembersInner& record, int32_t meetingType, const char* meetingNo) {
  if (!given(meetingNo)) {
    return kArgumentMissing;
  }
  record.set_meetingtype(static_cast<uint32_t>(meetingType));
  record.set_meetingnumber(meetingNo);
  return 0;
}

int fillPublishVideo(PublishVideoInner& record, const char* meetingNo) {
  if (!given(meetingNo)) {
    return kArgumentMissing;
  }
  record.set_meetingnumber(meetingNo);
  return 0;
}

}  // namespace qvproto
