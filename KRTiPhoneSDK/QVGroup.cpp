// Group models filled from the service's answers.

#include "KRTiPhoneSDK/QVGroup.h"

#include <optional>
#include <string>

#include "platform/foundation/base64.h"
#include "platform/foundation/text.h"

namespace {

// The answers' flag code for "off".
constexpr std::int64_t kAnswerFlagOff = 2;
// Used only when the answer lacks the key; a 0 that the server sends is kept as 0.
constexpr std::int64_t kMemberDefaultSpeakStatus = 1;
constexpr std::int64_t kMemberDefaultRole = 3;
constexpr std::int64_t kMemberDefaultSex = 1;

const foundation::Value& groupKey(const foundation::Value& object, const char* key) {
  return foundation::get(object, key);
}
std::string groupText(const foundation::Value& object, const char* key) {
  return foundation::textOf(groupKey(object, key));
}
std::int64_t groupNumber(const foundation::Value& object, const char* key, std::int64_t absent = 0) {
  const auto& value = groupKey(object, key);
  return value.is_null() ? absent : foundation::longLongValue(value);
}
// Anything but 2 is on, including an absent key, which reads as 0: absent gives true, 1 gives
// true, 2 gives false.
bool groupFlag(const foundation::Value& object, const char* key) {
  return groupNumber(object, key) != kAnswerFlagOff;
}

// What every group answer carries.
std::shared_ptr<QVGroup> groupWithCommonKeys(const foundation::Value& object) {
  // Two keys differ from the members they fill: "numbers" is the member count and "permission" the
  // mode.
  auto group = foundation::make<QVGroup>();
  group->setName(groupText(object, "name"));
  group->setOwner(groupText(object, "owner"));
  group->setMemberCount(groupNumber(object, "numbers"));
  group->setMode(static_cast<std::uint64_t>(groupNumber(object, "permission")));
  group->setScope(static_cast<std::uint64_t>(groupNumber(object, "scope")));
  return group;
}

// Sets only what the list entry and the card spell alike; the name in the group comes under a
// different key in each, so the callers set it.
std::shared_ptr<QVGroupMember> memberWithCommonKeys(const foundation::Value& object) {
  auto member = foundation::make<QVGroupMember>();
  member->setSpeakStatus(groupNumber(object, "speakState", kMemberDefaultSpeakStatus));
  member->setRole(groupNumber(object, "role", kMemberDefaultRole));
  member->setSex(groupNumber(object, "sex", kMemberDefaultSex));
  return member;
}

}  // namespace

std::shared_ptr<QVGroup> qvGroupOfOwnGroups(const foundation::Value& object) {
  auto group = groupWithCommonKeys(object);
  group->setGroupId(groupText(object, "groupId"));
  group->setCreatedTime(groupText(object, "createdate"));
  // Read as a plain boolean, unlike isNotice below, where 2 means off; the two conversions are not
  // interchangeable.
  group->setIsDiscuss(foundation::boolValue(groupKey(object, "isDiscuss")));
  group->setIsNotice(groupFlag(object, "isNotice"));
  return group;
}

// The group id is not read from this answer and stays empty, so a caller that needs it must set
// it.
std::shared_ptr<QVGroup> qvGroupOfDetail(const foundation::Value& object) {
  auto group = groupWithCommonKeys(object);
  group->setCreatedTime(groupText(object, "createdate"));
  group->setDeclared(groupText(object, "declared"));
  group->setProvince(groupText(object, "province"));
  group->setCity(groupText(object, "city"));
  const std::string remark = groupText(object, "remark");
  // The remark travels as Base64: "aGVsbG8=" becomes "hello". If it does not decode, or the bytes
  // are not valid UTF-8, the remark stays empty and the rest of the group is still filled.
  if (!remark.empty()) {
    const auto bytes = foundation::base64::decode(remark);
    if (bytes && foundation::text::isValidUtf8(*bytes)) group->setRemark(*bytes);
  }
  group->setType(groupNumber(object, "type"));
  group->setIsDiscuss(foundation::boolValue(groupKey(object, "isDiscuss")));
  group->setIsNotice(groupFlag(object, "isNotice"));
  group->setIsPushAPNS(groupFlag(object, "apple"));
  return group;
}

// The notice and push flags are not read here and keep the class's initial false, so on a search
// result false does not mean that the user switched them off.
std::shared_ptr<QVGroup> qvGroupOfSearch(const foundation::Value& object) {
  auto group = groupWithCommonKeys(object);
  group->setGroupId(groupText(object, "groupId"));
  group->setDeclared(groupText(object, "declared"));
  return group;
}

std::shared_ptr<QVGroupMember> qvMemberOfList(const foundation::Value& object) {
  auto member = memberWithCommonKeys(object);
  member->setMemberId(groupText(object, "member"));
  member->setDisplay(groupText(object, "nickName"));
  return member;
}

// Neither the member id nor the group id is taken from the card; both stay empty until the caller
// sets them.
std::shared_ptr<QVGroupMember> qvMemberOfCard(const foundation::Value& object) {
  auto member = memberWithCommonKeys(object);
  member->setDisplay(groupText(object, "display"));
  member->setTel(groupText(object, "phone"));
  member->setMail(groupText(object, "mail"));
  // Taken as it stands, without the Base64 step that a group's remark goes through.
  member->setRemark(groupText(object, "remark"));
  return member;
}
