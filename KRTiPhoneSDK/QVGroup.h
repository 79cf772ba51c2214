#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/foundation/value.h"

// One group, as the application and the client exchange it. Numbers carry the server's own codes.
class QVGroup : public foundation::Object {
  FOUNDATION_CLASS(QVGroup)

 public:
  // A group with only its id set.
  void initWithID(std::string groupId) { groupId_ = std::move(groupId); }

  const std::string& groupId() const { return groupId_; }
  void setGroupId(std::string value) { groupId_ = std::move(value); }
  const std::string& owner() const { return owner_; }
  void setOwner(std::string value) { owner_ = std::move(value); }
  // Exactly as the server gives it.
  const std::string& createdTime() const { return createdTime_; }
  void setCreatedTime(std::string value) { createdTime_ = std::move(value); }
  const std::string& name() const { return name_; }
  void setName(std::string value) { name_ = std::move(value); }
  // Kept for the application; no answer fills it.
  const std::vector<std::shared_ptr<foundation::Object>>& members() const { return members_; }
  void setMembers(std::vector<std::shared_ptr<foundation::Object>> value) { members_ = std::move(value); }
  // The announcement.
  const std::string& declared() const { return declared_; }
  void setDeclared(std::string value) { declared_ = std::move(value); }
  const std::string& remark() const { return remark_; }
  void setRemark(std::string value) { remark_ = std::move(value); }
  // The permission code.
  std::uint64_t mode() const { return mode_; }
  void setMode(std::uint64_t value) { mode_ = value; }
  std::uint64_t scope() const { return scope_; }
  void setScope(std::uint64_t value) { scope_ = value; }
  std::int64_t memberCount() const { return memberCount_; }
  void setMemberCount(std::int64_t value) { memberCount_ = value; }
  std::int64_t type() const { return type_; }
  void setType(std::int64_t value) { type_ = value; }
  const std::string& province() const { return province_; }
  void setProvince(std::string value) { province_ = std::move(value); }
  const std::string& city() const { return city_; }
  void setCity(std::string value) { city_ = std::move(value); }
  bool isDismiss() const { return isDismiss_; }
  void setIsDismiss(bool value) { isDismiss_ = value; }
  // A discussion group rather than a regular group.
  bool isDiscuss() const { return isDiscuss_; }
  void setIsDiscuss(bool value) { isDiscuss_ = value; }
  // The logged-in user is notified of this group's messages.
  bool isNotice() const { return isNotice_; }
  void setIsNotice(bool value) { isNotice_ = value; }
  bool isPushAPNS() const { return isPushAPNS_; }
  void setIsPushAPNS(bool value) { isPushAPNS_ = value; }

 private:
  std::string groupId_, owner_, createdTime_, name_;
  std::vector<std::shared_ptr<foundation::Object>> members_;
  std::string declared_, remark_;
  std::uint64_t mode_ = 0, scope_ = 0;
  std::int64_t memberCount_ = 0, type_ = 0;
  std::string province_, city_;
  bool isDismiss_ = false, isDiscuss_ = false, isNotice_ = false, isPushAPNS_ = false;
};

// One member of a group; also the member's card. Numbers carry the server's own codes.
class QVGroupMember : public foundation::Object {
  FOUNDATION_CLASS(QVGroupMember)

 public:
  // The member's account.
  const std::string& memberId() const { return memberId_; }
  void setMemberId(std::string value) { memberId_ = std::move(value); }
  // The member's name in the group.
  const std::string& display() const { return display_; }
  void setDisplay(std::string value) { display_ = std::move(value); }
  const std::string& tel() const { return tel_; }
  void setTel(std::string value) { tel_ = std::move(value); }
  const std::string& mail() const { return mail_; }
  void setMail(std::string value) { mail_ = std::move(value); }
  const std::string& remark() const { return remark_; }
  void setRemark(std::string value) { remark_ = std::move(value); }
  // The group the card belongs to.
  const std::string& groupId() const { return groupId_; }
  void setGroupId(std::string value) { groupId_ = std::move(value); }
  std::int64_t speakStatus() const { return speakStatus_; }
  void setSpeakStatus(std::int64_t value) { speakStatus_ = value; }
  std::int64_t role() const { return role_; }
  void setRole(std::int64_t value) { role_ = value; }
  std::int64_t sex() const { return sex_; }
  void setSex(std::int64_t value) { sex_ = value; }

 private:
  std::string memberId_, display_, tel_, mail_, remark_, groupId_;
  std::int64_t speakStatus_ = 0, role_ = 0, sex_ = 0;
};

// The logged-in user's message rule for one group: both flags on until set otherwise.
class QVGroupOption : public foundation::Object {
  FOUNDATION_CLASS(QVGroupOption)

 public:
  const std::string& groupId() const { return groupId_; }
  void setGroupId(std::string value) { groupId_ = std::move(value); }
  bool isNotice() const { return isNotice_; }
  void setIsNotice(bool value) { isNotice_ = value; }
  bool isPushAPNS() const { return isPushAPNS_; }
  void setIsPushAPNS(bool value) { isPushAPNS_ = value; }

 private:
  std::string groupId_;
  bool isNotice_ = true, isPushAPNS_ = true;
};

// What a public group search looks for. A searchType of 0 is not set: the search uses 2.
class QVGroupMatch : public foundation::Object {
  FOUNDATION_CLASS(QVGroupMatch)

 public:
  std::uint64_t searchType() const { return searchType_; }
  void setSearchType(std::uint64_t value) { searchType_ = value; }
  const std::string& keywords() const { return keywords_; }
  void setKeywords(std::string value) { keywords_ = std::move(value); }

 private:
  std::uint64_t searchType_ = 0;
  std::string keywords_;
};

// The group and member objects of the service's answers (JSON objects), each filled the way its
// answer writes it: own groups, a group's detail, a public search; a member list's entry, one
// card. Absent keys leave texts empty and give numbers 0, except the member defaults (speak
// status 1, role 3, sex 1) and the notice flags (on unless the answer says 2).
std::shared_ptr<QVGroup> qvGroupOfOwnGroups(const foundation::Value& object);
std::shared_ptr<QVGroup> qvGroupOfDetail(const foundation::Value& object);
std::shared_ptr<QVGroup> qvGroupOfSearch(const foundation::Value& object);
std::shared_ptr<QVGroupMember> qvMemberOfList(const foundation::Value& object);
std::shared_ptr<QVGroupMember> qvMemberOfCard(const foundation::Value& object);
