#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/object.h"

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
