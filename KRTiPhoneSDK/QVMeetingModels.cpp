/*
 * Turns the server's parsed meeting answers and notices into the client's value types. Room and
 * member lists become one object per array element, with the subclass picked by meeting type;
 * notices are sent by number range to one of three builders, which fill extra fields for certain
 * types. Account texts all pass through the same prefix test, so stripping a prefix and
 * classifying an account agree on what counts as one. Nothing is kept between calls; the long room
 * ids go back through the caller's list.
 */
#include "KRTiPhoneSDK/QVMeetingModels.h"

#include "platform/base/object.h"
#include "platform/foundation/text.h"

namespace {

using foundation::Value;

// The prefix ends with a "$" at one of these places, and something must follow it.
bool hasAppPrefix(std::string_view text) {
  // Only the first "$" counts, so one at another place hides a later one. The size test asks for a
  // character behind it: "abcdef$1" (8 characters) has a prefix, "abcdef$" (7) has none and stays
  // whole.
  const std::size_t dollar = text.find('$');
  return (dollar == 6 && text.size() > 7) || (dollar == 8 && text.size() > 9);
}

std::string textAt(const Value& object, const char* key) { return foundation::textOf(foundation::get(object, key)); }

// "who" split at every ","; none when the notice has no "who".
template <class Each>
auto whoList(const Value& notice, Each each) {
  // The element type follows from what `each` returns, so the same split yields plain strings for
  // interphone notices and accounts for voice and video ones.
  std::vector<decltype(each(std::string_view()))> list;
  const Value& who = foundation::get(notice, "who");
  if (who.is_null()) return list;
  for (const std::string& part : foundation::text::split(foundation::textOf(who), ",")) list.push_back(each(part));
  return list;
}

QVVoIPAccountList accountList(const Value& notice) { return whoList(notice, qvVoIPAccountFromText); }

std::shared_ptr<QVVoIPAccount> whoAccount(const Value& notice) {
  const Value& who = foundation::get(notice, "who");
  // A null pointer tells the reader that the notice named nobody, as opposed to an account with an
  // empty text.
  return who.is_null() ? nullptr : qvVoIPAccountFromText(foundation::textOf(who));
}

std::shared_ptr<QVInterphoneMeetingMsg> interphoneNotice(uint32_t type, const Value& notice) {
  auto msg = std::make_shared<QVInterphoneMeetingMsg>();
  msg->type = type;
  msg->interphoneId = textAt(notice, "interphoneid");
  msg->dateCreated = textAt(notice, "datecreated");
  msg->fromVoip = qvStripAppPrefix(textAt(notice, "from"));
  auto stripped = [](std::string_view part) { return qvStripAppPrefix(part); };
  // Types without a line here, such as 201, carry only the common fields above; their lists and
  // `voip` stay empty.
  if (type == 202) msg->joinArr = whoList(notice, stripped);
  if (type == 203) msg->exitArr = whoList(notice, stripped);
  if (type == 205 || type == 206) msg->voip = qvStripAppPrefix(textAt(notice, "who"));
  return msg;
}

std::shared_ptr<QVMultiVoiceMeetingMsg> voiceNotice(uint32_t type, const Value& notice) {
  auto msg = std::make_shared<QVMultiVoiceMeetingMsg>();
  msg->type = type;
  msg->roomNo = textAt(notice, "chatroomid");
  if (type == 301) msg->joinArr = accountList(notice);
  if (type == 302) msg->exitArr = accountList(notice);
  if (type == 304) msg->who = whoAccount(notice);
  if (type == 306) msg->refuseArr = accountList(notice);
  return msg;
}

std::shared_ptr<QVMultiVideoMeetingMsg> videoNotice(uint32_t type, const Value& notice) {
  auto msg = std::make_shared<QVMultiVideoMeetingMsg>();
  msg->type = type;
  msg->roomNo = textAt(notice, "roomid");
  // State and source are read for every video type, not just for certain ones as with the members
  // below.
  msg->videoState = foundation::longLongValue(foundation::get(notice, "videostate"));
  msg->videoSource = textAt(notice, "videosource");
  if (type == 601) msg->joinArr = accountList(notice);
  if (type == 602) msg->exitArr = accountList(notice);
  if (type == 604 || type == 607 || type == 608) msg->who = whoAccount(notice);
  if (type == 609) msg->refuseArr = accountList(notice);
  return msg;
}

}  // namespace

std::string qvStripAppPrefix(std::string_view text) {
  // Cuts behind the first "$", so "abcdef$12$3" gives "12$3".
  if (hasAppPrefix(text)) return std::string(text.substr(text.find('$') + 1));
  return std::string(text);
}

bool qvLooksLikeVoIPNumber(std::string_view text) {
  // Only the first character and the length are tested; the rest need not be digits.
  return !text.empty() && text.front() == '8' && (text.size() == 14 || text.size() == 16);
}

std::shared_ptr<QVVoIPAccount> qvVoIPAccountFromText(std::string_view text) {
  auto account = foundation::make<QVVoIPAccount>();
  if (hasAppPrefix(text)) {
    account->setAccount(qvStripAppPrefix(text));
    // The prefix alone settles this, whatever the form of the account behind it; the length test
    // serves only texts without a prefix.
    account->setIsVoIP(true);
  } else {
    account->setAccount(std::string(text));
    account->setIsVoIP(qvLooksLikeVoIPNumber(text));
  }
  return account;
}

std::vector<std::shared_ptr<QVMeetingRoom>> qvMeetingRooms(const Value& answer, int64_t meetingType,
                                                           QVLongMeetingIds& longIds) {
  std::vector<std::shared_ptr<QVMeetingRoom>> rooms;
  // Interphone and unknown types get an empty list, and `longIds` is left untouched.
  if (meetingType != kQVMeetingVoice && meetingType != kQVMeetingVideo) return rooms;
  const Value& meetings = foundation::get(answer, "meetings");
  if (!meetings.is_array()) return rooms;
  for (const Value& object : meetings) {
    std::shared_ptr<QVMeetingRoom> room;
    if (meetingType == kQVMeetingVideo) {
      room = std::make_shared<QVMultiVideoMeetingRoom>();
    } else {
      room = std::make_shared<QVMultiVoiceMeetingRoom>();
    }
    std::string id = textAt(object, "meetingid");
    if (id.size() > kQVShortMeetingIdLength) {
      // The whole id must be recorded before the cut below loses its tail. An id of 32 characters
      // is stored under its first 30, and one of exactly 30 is neither cut nor recorded. Entries
      // are appended, so whatever the caller's list held stays.
      longIds.emplace_back(id.substr(0, kQVShortMeetingIdLength), id);
      id.resize(kQVShortMeetingIdLength);
    }
    room->roomNo = std::move(id);
    room->roomName = textAt(object, "name");
    room->creator = qvStripAppPrefix(textAt(object, "creator"));
    room->square = foundation::longLongValue(foundation::get(object, "square"));
    room->keywords = textAt(object, "keywords");
    room->joinNum = foundation::longLongValue(foundation::get(object, "joined"));
    // The flag is true for 2 alone; any other number reads as false. The member flags `online` and
    // `mic` follow the same rule.
    room->isValidate = foundation::longLongValue(foundation::get(object, "validate")) == 2;
    rooms.push_back(std::move(room));
  }
  return rooms;
}

std::vector<std::shared_ptr<QVMeetingMember>> qvMeetingMembers(const Value& answer, int64_t meetingType) {
  std::vector<std::shared_ptr<QVMeetingMember>> members;
  const Value& list = foundation::get(answer, "members");
  if (!list.is_array()) return members;
  for (const Value& object : list) {
    const std::string member = textAt(object, "member");
    const int64_t role = foundation::longLongValue(foundation::get(object, "type"));
    if (meetingType == kQVMeetingInterphone) {
      auto one = std::make_shared<QVInterphoneMeetingMember>();
      one->role = role;
      one->number = qvStripAppPrefix(member);
      one->isOnline = foundation::longLongValue(foundation::get(object, "online")) == 2;
      one->isMic = foundation::longLongValue(foundation::get(object, "mic")) == 2;
      members.push_back(std::move(one));
    } else if (meetingType == kQVMeetingVideo) {
      auto one = std::make_shared<QVMultiVideoMeetingMember>();
      one->role = role;
      one->voipAccount = qvVoIPAccountFromText(member);
      one->videoState = foundation::longLongValue(foundation::get(object, "videostate"));
      one->videoSource = textAt(object, "videosource");
      members.push_back(std::move(one));
    } else if (meetingType == kQVMeetingVoice) {
      auto one = std::make_shared<QVMultiVoiceMeetingMember>();
      one->role = role;
      one->account = qvVoIPAccountFromText(member);
      members.push_back(std::move(one));
    } else {
      // The type is the same for every element, so an unknown one ends at the first with an empty
      // list.
      return {};
    }
  }
  return members;
}

QVMeetingNotice qvMeetingNotice(uint32_t type, const Value& notice) {
  QVMeetingNotice parsed;
  // The ranges don't overlap, so at most one pointer is set. A number inside a range without
  // fields of its own, such as 303, still yields a message with the common fields.
  if (type >= 201 && type <= 206) parsed.interphone = interphoneNotice(type, notice);
  if (type >= 301 && type <= 306) parsed.voice = voiceNotice(type, notice);
  if (type >= 601 && type <= 609) parsed.video = videoNotice(type, notice);
  return parsed;
}
