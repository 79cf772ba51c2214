#pragma once

#include <cstdint>
#include <string>

#include "platform/base/object.h"

// One conversation of the conversation list. Records are shared by reference between the chat
// store's cache and the list. So far only what the tab bar's unread mark reads.
class QVSession : public foundation::Object {
  FOUNDATION_CLASS(QVSession)

 public:
  const std::string& sessionId() const { return sessionId_; }
  void setSessionId(std::string id) { sessionId_ = std::move(id); }
  // Unread messages of the conversation.
  std::int64_t unreadCount() const { return unreadCount_; }
  void setUnreadCount(std::int64_t count) { unreadCount_ = count; }

 private:
  std::string sessionId_;
  std::int64_t unreadCount_ = 0;
};
