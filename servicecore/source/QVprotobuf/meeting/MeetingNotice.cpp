#include "servicecore/source/QVprotobuf/meeting/MeetingNotice.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"

namespace qvproto {
namespace {

using Notice = SipMessageCmdDataInner;
constexpr JsonField<Notice> kMeetingNoticeFields[] = {
    {"sender", &Notice::has_sender, &Notice::sender},
    {"receiver", &Notice::has_receiver, &Notice::receiver},
    {"interphoneid", &Notice::has_interphoneid, &Notice::interphoneid},
    {"datecreated", &Notice::has_datecreated, &Notice::datecreated},
    {"from", &Notice::has_from, &Notice::from},
    {"who", &Notice::has_who, &Notice::who},
    {"chatroomid", &Notice::has_chatroomid, &Notice::chatroomid},
    {"forbid", &Notice::has_forbid, &Notice::forbid},
    {"roomid", &Notice::has_roomid, &Notice::roomid},
    // The client counts video states from 1; a state near 2^32 grows past 32 bits, not back to 0.
    {"videostate", &Notice::has_videostate, &Notice::videostate, JsonForm::kNumberPlusOne},
    {"videosource", &Notice::has_videosource, &Notice::videosource},
    {"userdata", &Notice::has_userdata, &Notice::userdata},
    {"callid", &Notice::has_callid, &Notice::callid},
    {"agentid", &Notice::has_agentid, &Notice::agentid},
    {"type", &Notice::has_type, &Notice::type},
};

struct NoticeRange {
  uint32_t first;
  uint32_t last;
  MeetingNoticeKind kind;
};

constexpr NoticeRange kNoticeRanges[] = {
    {201, 206, MeetingNoticeKind::kInterphone},
    {301, 306, MeetingNoticeKind::kVoice},
    {601, 609, MeetingNoticeKind::kVideo},
};

}  // namespace

MeetingNoticeKind meetingNoticeKind(uint32_t var) {
  for (const NoticeRange& range : kNoticeRanges) {
    if (var >= range.first && var <= range.last) {
      return range.kind;
    }
  }
  return MeetingNoticeKind::kNone;
}

std::string meetingNoticeJson(const SipMessageCmdDataInner& record) {
  JsonPtr root = makeJsonObject();
  addNumber(root.get(), "var", record.var());
  addPresentFields(root.get(), record, kMeetingNoticeFields);
  return printJson(root.get());
}

}  // namespace qvproto
