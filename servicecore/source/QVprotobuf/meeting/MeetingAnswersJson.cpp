#include "servicecore/source/QVprotobuf/meeting/MeetingAnswersJson.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"

namespace qvproto {
namespace {

using Room = MeetingRoomInner;
constexpr JsonField<Room> kMeetingRoomFields[] = {
    {"meetingid", &Room::has_meetingid, &Room::meetingid},
    {"name", &Room::has_name, &Room::name},
    {"creator", &Room::has_creator, &Room::creator},
    {"square", &Room::has_square, &Room::square},
    {"validate", &Room::has_validate, &Room::validate},
    {"keywords", &Room::has_keywords, &Room::keywords},
    {"joined", &Room::has_joined, &Room::joined},
};

// Fields 5 to 7 are carried but never handed on.
using MeetingMember = MeetingMemberInner;
constexpr JsonField<MeetingMember> kMeetingMemberFields[] = {
    {"member", &MeetingMember::has_member, &MeetingMember::member},
    {"type", &MeetingMember::has_type, &MeetingMember::type},
    {"videostate", &MeetingMember::has_videostate, &MeetingMember::videostate},
    {"videosource", &MeetingMember::has_videosource, &MeetingMember::videosource},
};

using InterphoneMember = InterphoneMemberInner;
constexpr JsonField<InterphoneMember> kInterphoneMemberFields[] = {
    {"member", &InterphoneMember::has_member, &InterphoneMember::member},
    {"mic", &InterphoneMember::has_mic, &InterphoneMember::mic},
    {"online", &InterphoneMember::has_online, &InterphoneMember::online},
    {"type", &InterphoneMember::has_type, &InterphoneMember::type},
};

// The account prefix first, then the members.
template <typename Answer, typename Entry, size_t N>
std::optional<std::string> prefixedMembersJson(const Answer& record, const JsonField<Entry> (&fields)[N]) {
  JsonPtr root = makeJsonObject();
  if (record.has_voipprefix()) {
    addText(root.get(), "voipprefix", record.voipprefix());
  }
  return entriesJson(root.get(), "members", record.members(), fields);
}

}  // namespace

std::optional<std::string> meetingListJson(const GetMeetingListRespInner& record) {
  JsonPtr root = makeJsonObject();
  return entriesJson(root.get(), "meetings", record.meetings(), kMeetingRoomFields);
}

std::optional<std::string> meetingMembersJson(const GetMeetingMembersRespInner& record) {
  return prefixedMembersJson(record, kMeetingMemberFields);
}

std::optional<std::string> interphoneMembersJson(const GetInterphoneMembersRespInner& record) {
  return prefixedMembersJson(record, kInterphoneMemberFields);
}

}  // namespace qvproto
