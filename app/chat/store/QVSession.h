#pragma once

#include <cstdint>
#include <string>

#include "platform/base/object.h"

// Session type of the one conversation that collects group notices.
inline constexpr std::int32_t kQVSessionTypeGroupNotice = 100;

// One conversation of the conversation list. Records are shared by reference between the chat
// store's cache and the list. Only the conversation id, time, type, summary and unread count
// are stored; the peer's head image, name and sex are filled in whenever the store loads or
// saves the session.
class QVSession : public foundation::Object {
  FOUNDATION_CLASS(QVSession)

 public:
  // The peer's account, a group id beginning with "g", or the group-notice conversation.
  const std::string& sessionId() const { return sessionId_; }
  void setSessionId(std::string id) { sessionId_ = std::move(id); }
  // The last activity, milliseconds since 1970.
  std::int64_t dateTime() const { return dateTime_; }
  void setDateTime(std::int64_t dateTime) { dateTime_ = dateTime; }
  // The body type of the last message, or kQVSessionTypeGroupNotice.
  std::int32_t type() const { return type_; }
  void setType(std::int32_t type) { type_ = type; }
  // The summary shown under the name.
  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }
  // Messages received while the conversation was not open.
  std::int64_t unreadCount() const { return unreadCount_; }
  void setUnreadCount(std::int64_t count) { unreadCount_ = count; }
  // Read from the store, where nothing writes it.
  std::int32_t sumCount() const { return sumCount_; }
  void setSumCount(std::int32_t count) { sumCount_ = count; }
  const std::string& headUrl() const { return headUrl_; }
  void setHeadUrl(std::string url) { headUrl_ = std::move(url); }
  // The stored nickname; when it is empty, the app's name followed by "男神" for sex 1 and
  // "女神" otherwise (not stored in the record).
  std::string userName() const;
  void setUserName(std::string name) { userName_ = std::move(name); }
  // 1 male, 2 female, 0 while unknown.
  std::int64_t sex() const { return sex_; }
  void setSex(std::int64_t sex) { sex_ = sex; }

 private:
  std::string sessionId_;
  std::int64_t dateTime_ = 0;
  std::int32_t type_ = 0;
  std::string text_;
  std::int64_t unreadCount_ = 0;
  std::int32_t sumCount_ = 0;
  std::string headUrl_;
  std::string userName_;
  std::int64_t sex_ = 0;
};
