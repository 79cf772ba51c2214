/*
 * Turns plain arguments into the protobuf records that create and dismiss meeting rooms, remove
 * members and invite people. Required texts are tested before the first setter, so a refusal
 * leaves the record as it was. The invitation takes one more path: its JSON text is parsed, the
 * usable entries are appended to the record, and the number of elements then decides whether the
 * remaining fields are filled.
 */
#include "servicecore/source/QVprotobuf/meeting/MeetingRoomRequests.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"
#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"

#include <cstring>

namespace qvproto {
namespace {

constexpr uint32_t kInviteMeetingType = 1;

// Two-valued switches of these rooms are on at 2, except autoClose, which is on at 1.
uint32_t twoWhenSet(bool set) {
  return set ? 2 : 1;
}

// "isvoip" 0, as a number or a text, marks a member reached by phone.
bool reachedByPhone(const cJSON* isVoip) {
  if (cJSON_IsNumber(isVoip)) {
    // valuedouble keeps a fraction that valueint would cut off, so 0.5 is not mistaken for 0.
    return isVoip->valuedouble == 0;
  }
  // The text must match exactly, so "00" does not count. A missing item is neither number nor text
  // and gives false.
  return cJSON_IsString(isVoip) && std::strcmp(isVoip->valuestring, "0") == 0;
}

// One element per entry of the "members" array that names an account; entries without a
// "useracc" text are skipped.
void addInvitedMembers(InviteJoinChatRoomInner& record, const cJSON* root) {
  const cJSON* found = cJSON_GetObjectItemCaseSensitive(root, "members");
  // An object has children too, so without the array test the loop would walk an object's fields;
  // for null it makes no pass.
  const cJSON* list = cJSON_IsArray(found) ? found : nullptr;
  const cJSON* entry = nullptr;
  cJSON_ArrayForEach(entry, list) {
    const cJSON* account = cJSON_GetObjectItemCaseSensitive(entry, "useracc");
    if (!cJSON_IsString(account)) {
      continue;
    }
    InviteMemberInner* member = record.add_members();
    member->set_useracc(account->valuestring);
    member->set_isvoip(reachedByPhone(cJSON_GetObjectItemCaseSensitive(entry, "isvoip")) ? 1 : 2);
  }
}

}  // namespace

int fillCreateMultimediaMeeting(CreateMultimediaMeetingInner& record, int32_t meetingType, const char* meetingName,
                                const char* password, const char* keywords, int32_t voiceMod, int32_t square,
                                bool autoClose, bool autoDelete) {
  if (!given(meetingName)) {
    return kArgumentMissing;
  }
  record.set_meetingtype(static_cast<uint32_t>(meetingType));
  record.set_meetingname(meetingName);
  if (given(password)) {
    record.set_meetingpwd(password);
  }
  record.set_square(static_cast<uint32_t>(square));
  if (given(keywords)) {
    record.set_keywords(keywords);
  }
  record.set_voicemod(static_cast<uint32_t>(voiceMod));
  // The reverse of twoWhenSet: with both flags true, autoClose travels as 1 and autoDelete as 2.
  record.set_autoclose(autoClose ? 1 : 2);
  record.set_autodelete(twoWhenSet(autoDelete));
  return 0;
}

int fillDismissMultimediaMeeting(DismissMultimediaMeetingInner& record, int32_t meetingType, const char* meetingNo) {
  if (!given(meetingNo)) {
    return kArgumentMissing;
  }
  record.set_meetingtype(static_cast<uint32_t>(meetingType));
  record.set_meetingnumber(meetingNo);
  return 0;
}

int fillDeleteMultimediaMeetingMember(DeleteMultimediaMeetingMemberInner& record, int32_t meetingType,
                                      const char* meetingNo, const char* member, bool isVoIP) {
  if (!given(meetingNo) || !given(member)) {
    return kArgumentMissing;
  }
  record.set_meetingtype(static_cast<uint32_t>(meetingType));
  record.set_meetingnumber(meetingNo);
  record.set_member(member);
  record.set_isvoip(twoWhenSet(isVoIP));
  return 0;
}

int fillInviteJoinChatRoom(InviteJoinChatRoomInner& record, const char* meetingNo, const char* members,
                           bool firstFlag, bool secondFlag, const char* userData) {
  // The null test is enough for members: an empty text fails to parse below and gives the same
  // code.
  if (!given(meetingNo) || members == nullptr) {
    return kArgumentMissing;
  }
  const JsonPtr root(cJSON_Parse(members));
  if (root == nullptr) {
    return kArgumentMissing;
  }
  // Elements are appended and the check below counts all that the record holds, so it must come in
  // without members; one left over would let an empty list through.
  addInvitedMembers(record, root.get());
  // An invitation of nobody is refused like one without a member list.
  if (record.members_size() == 0) {
    return kArgumentMissing;
  }
  record.set_meetingtype(kInviteMeetingType);
  record.set_meetingnumber(meetingNo);
  record.set_firstinviteflag(twoWhenSet(firstFlag));
  record.set_secondinviteflag(twoWhenSet(secondFlag));
  if (given(userData)) {
    record.set_userdata(userData);
  }
  return 0;
}

}  // namespace qvproto
