#pragma once

#include "servicecore/source/QVprotobuf/meeting/SipMessageCmdData.pb.h"

#include <cstdint>
#include <string>

// The meeting notice that the service pushes (push type 129), for the client API's meeting
// message callback with the record's event code.
namespace qvproto {

inline constexpr uint32_t kMeetingNoticeType = 129;

// The kind of meeting a notice's event code speaks of.
enum class MeetingNoticeKind {
  kNone,        // not a notice the client knows: dropped
  kInterphone,  // 201-206
  kVoice,       // 301-306
  kVideo        // 601-609
};

MeetingNoticeKind meetingNoticeKind(uint32_t var);

// Keys in order: var (always), then each only when present: sender, receiver, interphoneid,
// datecreated, from, who, chatroomid, forbid, roomid, videostate (the field plus one),
// videosource, userdata, callid, agentid, type. Fields 17 to 21 are never handed on.
std::string meetingNoticeJson(const SipMessageCmdDataInner& record);

}  // namespace qvproto
