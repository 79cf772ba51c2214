#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVMessageBody.h"
#include "platform/base/object.h"

// States of a message.
inline constexpr int64_t kQVMessageStateSent = 0;  // also a copy of our own message from another device
inline constexpr int64_t kQVMessageStateSending = 1;
inline constexpr int64_t kQVMessageStateReceived = 2;
inline constexpr int64_t kQVMessageStateFailed = -1;

// One chat message between the app and the communication client. Received messages start
// empty (isRead false) and are filled field by field; messages to send start from
// initWithReceiver. The body is shared with whoever else holds it.
class QVMessage : public foundation::Object {
  FOUNDATION_CLASS(QVMessage)

 public:
  // To `receiver`, read, in the conversation of `receiver`; a group message exactly when the
  // receiver starts with a lower-case "g" (group ids do, accounts never).
  void initWithReceiver(std::string receiver, std::shared_ptr<QVMessageBody> body);

  const std::string& from() const { return from_; }
  void setFrom(std::string from) { from_ = std::move(from); }
  // An account, or a group id.
  const std::string& to() const { return to_; }
  void setTo(std::string to) { to_ = std::move(to); }
  // Received: "<creation time>|<version>"; sent: what the send operation assigns.
  const std::string& messageId() const { return messageId_; }
  void setMessageId(std::string messageId) { messageId_ = std::move(messageId); }
  const std::shared_ptr<QVMessageBody>& messageBody() const { return messageBody_; }
  void setMessageBody(std::shared_ptr<QVMessageBody> body) { messageBody_ = std::move(body); }
  // Received: the server's creation time as it came.
  const std::string& timestamp() const { return timestamp_; }
  void setTimestamp(std::string timestamp) { timestamp_ = std::move(timestamp); }
  // The app's data carried with the message; empty when none.
  const std::string& userData() const { return userData_; }
  void setUserData(std::string userData) { userData_ = std::move(userData); }
  // The peer's account, or the group id.
  const std::string& sessionId() const { return sessionId_; }
  void setSessionId(std::string sessionId) { sessionId_ = std::move(sessionId); }
  bool isGroup() const { return isGroup_; }
  void setIsGroup(bool isGroup) { isGroup_ = isGroup; }
  // kQVMessageStateSent, ...Sending, ...Received or ...Failed.
  int64_t messageState() const { return messageState_; }
  void setMessageState(int64_t messageState) { messageState_ = messageState; }
  bool isRead() const { return isRead_; }
  void setIsRead(bool isRead) { isRead_ = isRead; }
  // The sender's name inside a group: the app's to fill, never the client's.
  const std::string& groupSenderName() const { return groupSenderName_; }
  void setGroupSenderName(std::string name) { groupSenderName_ = std::move(name); }

 private:
  std::string from_;
  std::string to_;
  std::string messageId_;
  std::shared_ptr<QVMessageBody> messageBody_;
  std::string timestamp_;
  std::string userData_;
  std::string sessionId_;
  bool isGroup_ = false;
  int64_t messageState_ = kQVMessageStateSent;
  bool isRead_ = false;
  std::string groupSenderName_;
};

// Something that happened to a message. A bare base notice reports type 0.
class QVMessageNotifyMsg : public foundation::Object {
  FOUNDATION_CLASS(QVMessageNotifyMsg)

 public:
  uint64_t messageType() const { return messageType_; }
  void setMessageType(uint64_t messageType) { messageType_ = messageType; }

 private:
  uint64_t messageType_ = 0;
};

inline constexpr uint64_t kQVMessageNotifyDelete = 0;

// The peer deleted a message.
class QVMessageDeleteNotifyMsg : public QVMessageNotifyMsg {
  FOUNDATION_CLASS(QVMessageDeleteNotifyMsg)

 public:
  QVMessageDeleteNotifyMsg() { setMessageType(kQVMessageNotifyDelete); }

  // The account that deleted it.
  const std::string& sender() const { return sender_; }
  void setSender(std::string sender) { sender_ = std::move(sender); }
  const std::string& dateCreated() const { return dateCreated_; }
  void setDateCreated(std::string dateCreated) { dateCreated_ = std::move(dateCreated); }
  // The deleted message's id.
  const std::string& messageId() const { return messageId_; }
  void setMessageId(std::string messageId) { messageId_ = std::move(messageId); }

 private:
  std::string sender_;
  std::string dateCreated_;
  std::string messageId_;
};
