#pragma once

#include "servicecore/source/QVprotobuf/meeting/CreateMultimediaMeeting.pb.h"
#include "servicecore/source/QVprotobuf/meeting/DeleteMultimediaMeetingMember.pb.h"
#include "servicecore/source/QVprotobuf/meeting/DismissMultimediaMeeting.pb.h"
#include "servicecore/source/QVprotobuf/meeting/InviteJoinChatRoom.pb.h"

#include <cstdint>

// Fill rules of the requests that create, dismiss and invite into multimedia meeting rooms and
// remove their members. Text arguments: null means not given. Meeting types (1 voice, 2 video,
// 3 interphone) and other numbers go unchanged. Two-valued switches travel as 1 and 2, never 0.
// Each returns 0 or 171130; on 171130 nothing may be sent. Every answer but the creation's is
// the envelope's result code alone.
namespace qvproto {

inline constexpr uint32_t kCreateMultimediaMeetingType = 47;  // answered by CreateMultimediaMeetingRespInner
inline constexpr uint32_t kDeleteMultimediaMeetingMemberType = 48;
inline constexpr uint32_t kDismissMultimediaMeetingType = 49;
inline constexpr uint32_t kInviteJoinChatRoomType = 52;

// `password` is already enciphered and in Base64: the record never holds the password itself.
// Password and keywords only when not empty; autoClose on is 1, autoDelete on is 2.
// 171130: no meeting name.
int fillCreateMultimediaMeeting(CreateMultimediaMeetingInner& record, int32_t meetingType, const char* meetingName,
                                const char* password, const char* keywords, int32_t voiceMod, int32_t square,
                                bool autoClose, bool autoDelete);

// 171130: no meeting number.
int fillDismissMultimediaMeeting(DismissMultimediaMeetingInner& record, int32_t meetingType, const char* meetingNo);

// isVoIP 2 for a VoIP account, 1 for a member reached by phone. 171130: no meeting number or member.
int fillDeleteMultimediaMeetingMember(DeleteMultimediaMeetingMemberInner& record, int32_t meetingType,
                                      const char* meetingNo, const char* member, bool isVoIP);

// `members` is the JSON text {"members":[{"useracc":"...","isvoip":1},...]}: one element per
// entry with a "useracc" text, in order, isVoIP 1 when "isvoip" is the number 0 or the text "0",
// else 2. Each flag set gives 2, clear 1; user data only when not empty. The meeting type is
// always 1, whatever the room: the service has always been sent 1 here and may rely on it.
// 171130: no meeting number; members null, not JSON, or naming nobody to invite.
int fillInviteJoinChatRoom(InviteJoinChatRoomInner& record, const char* meetingNo, const char* members,
                           bool firstFlag, bool secondFlag, const char* userData);

}  // namespace qvproto
