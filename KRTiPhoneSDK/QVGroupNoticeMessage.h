/*
 * Models group announcements as plain data objects: a shared base carries the sender, group, time
 * and kind, and subclasses add the fields their kind needs. The subclass constructor hands its
 * kind number to the base, so a reader can look at messageType() first and then cast to the
 * matching class. Two local macros generate the repeated accessors and storage, and are undefined
 * at the end so that they do not reach including files. Nothing here locks, so an object shared
 * between threads needs ordering from outside.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/object.h"
#include "platform/foundation/value.h"

// Kinds of group notice (messageType).
inline constexpr std::uint64_t kQVGroupNoticeDismiss = 0;
// The numbers 0 to 10 each pair with one subclass below, whose constructor passes the constant on;
// a new kind needs both a constant and a class.
inline constexpr std::uint64_t kQVGroupNoticeInvite = 1;
inline constexpr std::uint64_t kQVGroupNoticePropose = 2;
inline constexpr std::uint64_t kQVGroupNoticeJoin = 3;
inline constexpr std::uint64_t kQVGroupNoticeQuit = 4;
inline constexpr std::uint64_t kQVGroupNoticeRemoveMember = 5;
inline constexpr std::uint64_t kQVGroupNoticeReplyInvite = 6;
inline constexpr std::uint64_t kQVGroupNoticeReplyJoin = 7;
inline constexpr std::uint64_t kQVGroupNoticeModifyGroup = 8;
inline constexpr std::uint64_t kQVGroupNoticeChangeAdmin = 9;
inline constexpr std::uint64_t kQVGroupNoticeChangeMemberRole = 10;

// An announcement about a group. Each kind is a subclass whose construction sets its
// messageType; the base alone has type 0. Plain fields, no side effects.
class QVGroupNoticeMessage : public foundation::Object {
  FOUNDATION_CLASS(QVGroupNoticeMessage)

 public:
  // The account that caused the notice.
  const std::string& sender() const { return sender_; }
  void setSender(std::string value) { sender_ = std::move(value); }
  const std::string& groupId() const { return groupId_; }
  void setGroupId(std::string value) { groupId_ = std::move(value); }
  const std::string& groupName() const { return groupName_; }
  void setGroupName(std::string value) { groupName_ = std::move(value); }
  std::uint64_t messageType() const { return messageType_; }
  // Changes only the number, not the object's class. Calling it after construction can break the
  // pairing of type and subclass that a cast based on messageType() relies on.
  void setMessageType(std::uint64_t value) { messageType_ = value; }
  // Milliseconds since 1970 as decimal text.
  const std::string& dateCreated() const { return dateCreated_; }
  void setDateCreated(std::string value) { dateCreated_ = std::move(value); }
  // Kept for the application; the client never sets it.
  bool isRead() const { return isRead_; }
  void setIsRead(bool value) { isRead_ = value; }
  bool isDiscuss() const { return isDiscuss_; }
  void setIsDiscuss(bool value) { isDiscuss_ = value; }

 protected:
  // Protected, so that only subclasses choose a kind at construction; the argument takes
  // precedence over the default initializer of messageType_.
  explicit QVGroupNoticeMessage(std::uint64_t type) : messageType_(type) {}

 public:
  // Leaves messageType at 0, the number QVDismissGroupMsg also has, so type 0 alone does not tell
  // a plain base object from a dismissal.
  QVGroupNoticeMessage() = default;

 private:
  std::string sender_, groupId_, groupName_;
  std::uint64_t messageType_ = kQVGroupNoticeDismiss;
  std::string dateCreated_;
  bool isRead_ = false, isDiscuss_ = false;
};

// Field groups the notice kinds share.
#define QV_NOTICE_TEXT_FIELD(getter, setter) \
 public:                                     \
  const std::string& getter() const { return getter##_; } \
  void setter(std::string value) { getter##_ = std::move(value); } \
                                             \
 private:                                    \
  std::string getter##_;

// Ends under private: like the text macro, so whatever follows a use in a class body is private
// until the next access label. The value starts at 0, not at the 2 that means accepted in the
// reply classes, so an answer nobody set does not read as accepted.
#define QV_NOTICE_CONFIRM_FIELD                    \
 public:                                           \
  std::int64_t confirm() const { return confirm_; } \
  void setConfirm(std::int64_t value) { confirm_ = value; } \
                                                   \
 private:                                          \
  std::int64_t confirm_ = 0;

class QVDismissGroupMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVDismissGroupMsg)

 public:
  QVDismissGroupMsg() : QVGroupNoticeMessage(kQVGroupNoticeDismiss) {}
};

// The user is invited.
class QVInviterMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVInviterMsg)

 public:
  QVInviterMsg() : QVGroupNoticeMessage(kQVGroupNoticeInvite) {}
  // Expands to admin(), setAdmin() and a private string admin_, the field name being the getter
  // name with an underscore pasted on. Each macro opens its own public: section, so uses can
  // follow one another in any order.
  QV_NOTICE_TEXT_FIELD(admin, setAdmin)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)
  QV_NOTICE_TEXT_FIELD(declared, setDeclared)
  QV_NOTICE_CONFIRM_FIELD
};

// Someone asks to join.
class QVProposerMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVProposerMsg)

 public:
  QVProposerMsg() : QVGroupNoticeMessage(kQVGroupNoticePropose) {}
  // Names the other party as proposer where the invitation has admin; the remaining three fields
  // are the same.
  QV_NOTICE_TEXT_FIELD(proposer, setProposer)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)
  QV_NOTICE_TEXT_FIELD(declared, setDeclared)
  QV_NOTICE_CONFIRM_FIELD
};

// Has the declared text but no confirm field, unlike the invitation and the join request.
class QVJoinGroupMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVJoinGroupMsg)

 public:
  QVJoinGroupMsg() : QVGroupNoticeMessage(kQVGroupNoticeJoin) {}
  QV_NOTICE_TEXT_FIELD(member, setMember)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)
  QV_NOTICE_TEXT_FIELD(declared, setDeclared)
};

class QVQuitGroupMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVQuitGroupMsg)

 public:
  QVQuitGroupMsg() : QVGroupNoticeMessage(kQVGroupNoticeQuit) {}
  QV_NOTICE_TEXT_FIELD(member, setMember)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)
};

// Carries the same fields as QVQuitGroupMsg; only the class and messageType (5 instead of 4) tell
// a removal from a quit.
class QVRemoveMemberMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVRemoveMemberMsg)

 public:
  QVRemoveMemberMsg() : QVGroupNoticeMessage(kQVGroupNoticeRemoveMember) {}
  QV_NOTICE_TEXT_FIELD(member, setMember)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)
};

// An invitation was answered; confirm 2 means accepted.
class QVReplyInviteGroupMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVReplyInviteGroupMsg)

 public:
  QVReplyInviteGroupMsg() : QVGroupNoticeMessage(kQVGroupNoticeReplyInvite) {}
  QV_NOTICE_TEXT_FIELD(admin, setAdmin)
  QV_NOTICE_CONFIRM_FIELD
  QV_NOTICE_TEXT_FIELD(member, setMember)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)
};

// A join request was answered; confirm 2 means accepted.
class QVReplyJoinGroupMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVReplyJoinGroupMsg)

 public:
  QVReplyJoinGroupMsg() : QVGroupNoticeMessage(kQVGroupNoticeReplyJoin) {}
  // The fields match QVReplyInviteGroupMsg, so code handling both needs the type, 6 or 7, to know
  // which kind of request was answered.
  QV_NOTICE_TEXT_FIELD(admin, setAdmin)
  QV_NOTICE_CONFIRM_FIELD
  QV_NOTICE_TEXT_FIELD(member, setMember)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)
};

// The group's data changed; modifyDic holds the changed fields (null when none).
class QVModifyGroupMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVModifyGroupMsg)

 public:
  QVModifyGroupMsg() : QVGroupNoticeMessage(kQVGroupNoticeModifyGroup) {}
  // Leaves the class body in a private section, which is why public: is repeated before the
  // modifyDic accessors.
  QV_NOTICE_TEXT_FIELD(member, setMember)

 public:
  // Returns a reference into this object: copy the value if it must outlive the notice or a later
  // setModifyDic.
  const foundation::Value& modifyDic() const { return modifyDic_; }
  void setModifyDic(foundation::Value value) { modifyDic_ = std::move(value); }

 private:
  foundation::Value modifyDic_;
};

class QVChangeAdminMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVChangeAdminMsg)

 public:
  QVChangeAdminMsg() : QVGroupNoticeMessage(kQVGroupNoticeChangeAdmin) {}
  QV_NOTICE_TEXT_FIELD(member, setMember)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)
};

// A member's role changed; roleDic holds the new role data (null when none).
class QVChangeMemberRoleMsg : public QVGroupNoticeMessage {
  FOUNDATION_CLASS(QVChangeMemberRoleMsg)

 public:
  QVChangeMemberRoleMsg() : QVGroupNoticeMessage(kQVGroupNoticeChangeMemberRole) {}
  QV_NOTICE_TEXT_FIELD(member, setMember)
  QV_NOTICE_TEXT_FIELD(nickName, setNickName)

 public:
  const foundation::Value& roleDic() const { return roleDic_; }
  // Replaces the whole value; nothing is merged with role data set earlier.
  void setRoleDic(foundation::Value value) { roleDic_ = std::move(value); }

 private:
  foundation::Value roleDic_;
};

#undef QV_NOTICE_TEXT_FIELD
#undef QV_NOTICE_CONFIRM_FIELD
