#pragma once

#include "servicecore/source/QVprotobuf/meeting/GetInterphoneMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingListResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingMembersResp.pb.h"

#include <optional>
#include <string>

// Callback JSON of the meeting list and member answers. A key is written only when its field is
// present; an answer without entries gives nothing, so an account prefix that comes without
// members is not passed on. The creation answers hand on their one text as it is, when present
// (CreateMultimediaMeetingRespInner::meetingId).
namespace qvproto {

// Type 50: {"meetings":[...]}, each with meetingid, name, creator, square, validate, keywords,
// joined.
std::optional<std::string> meetingListJson(const GetMeetingListRespInner& record);

// Type 51: voipprefix, then {"members":[...]}, each with member, type, videostate, videosource.
std::optional<std::string> meetingMembersJson(const GetMeetingMembersRespInner& record);

// Type 55: voipprefix, then {"members":[...]}, each with member, mic, online, type.
std::optional<std::string> interphoneMembersJson(const GetInterphoneMembersRespInner& record);

}  // namespace qvproto
