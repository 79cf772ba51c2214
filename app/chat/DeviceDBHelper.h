#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVGroupNoticeMessage.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/store/QVSession.h"
#include "platform/base/object.h"

// The front of the user's chat database for the rest of the app, with an in-memory cache of
// the conversation-list sessions (one per conversation, plus the one that gathers the group
// notices) so that the list is shown without reading the database. Every change to a
// conversation goes through here so that the cached session, its row and the message rows
// change together. Not safe for concurrent use: callers keep to the main thread.
class DeviceDBHelper : public foundation::Object {
  FOUNDATION_CLASS(DeviceDBHelper)

 public:
  static std::shared_ptr<DeviceDBHelper> sharedInstance();

  // Opens the account's store, drops the cache and loads it again.
  void openDataBasePath(const std::string& userName);
  // The sessions of the list: the assistant's first, then newest first.
  std::vector<std::shared_ptr<QVSession>> getMyCustomSession();
  // The message's session, created or updated in the cache (a time older than the session's is
  // raised to the session's + 1, on the message too). Nothing is saved.
  std::shared_ptr<QVSession> messageConvertToSession(QVMessage& message);
  // The group-notice session, created or updated in the cache with the notice's summary.
  std::shared_ptr<QVSession> noticeConvertToSession(const QVGroupNoticeMessage& notice);

  // Stores a sent or received message: unread 0 when its conversation is `openSessionId`, else
  // one more.
  void addNewMessage(const std::shared_ptr<QVMessage>& message, const std::string& openSessionId);
  void addNewGroupMessage(const std::shared_ptr<QVGroupNoticeMessage>& notice);

  std::vector<std::shared_ptr<QVMessage>> getLatestHundredMessageOfSessionId(const std::string& sessionId,
                                                                           int size);
  std::vector<std::shared_ptr<QVMessage>> getMessageOfSessionId(const std::string& sessionId,
                                                              const std::string& beforeTime, int pageSize);
  std::vector<std::shared_ptr<QVMessageBody>> getAllTypeMessageLocalPathOfSessionId(const std::string& sessionId,
                                                                                   std::int64_t type);
  std::vector<std::shared_ptr<QVMessage>> getAllMessagesOfSessionId(const std::string& sessionId);
  std::vector<std::shared_ptr<QVGroupNoticeMessage>> getLatestHundredGroupNotice();
  std::shared_ptr<QVGroupNoticeMessage> getLatestGroupMessage();

  void markMessagesAsReadOfSession(const std::string& sessionId);
  void markGroupMessagesAsRead();
  // A resent message: the session's time and the row's id and time become the new ones.
  void updateMessageId(const QVMessage& message, std::int64_t time, const std::string& oldMessageId);

  // Deletes the newest message of a conversation; `previous` (the one before it) becomes the
  // summary, or without one the conversation goes.
  void deleteMessage(const std::shared_ptr<QVMessage>& message, const std::shared_ptr<QVMessage>& previous);
  void deleteAllMessageOfSession(const std::string& sessionId);
  // Empties the conversation but keeps its list entry.
  void deleteAllMessageSaveSessionOfSession(const std::string& sessionId);
  void clearGroupMessageTable();

  // Display names of the group-notice summaries.
  std::string getMemberName(const std::string& account, const std::optional<std::string>& nickName);
  std::string getGroupName(const std::string& groupId, const std::string& groupName);

  // The user whose store is open; "" before the first open.
  const std::string& userName() const { return userName_; }
  // The cached sessions by conversation id, shared with the conversation list. Empty and
  // unloaded (sessionsLoaded() false) after an open until the next getMyCustomSession.
  std::map<std::string, std::shared_ptr<QVSession>>& sessionDic() { return sessionDic_; }
  bool sessionsLoaded() const { return sessionsLoaded_; }

 private:
  std::shared_ptr<QVSession> cachedSession(const std::string& sessionId) const;
  void loadSessions();

  std::string userName_;
  std::map<std::string, std::shared_ptr<QVSession>> sessionDic_;
  bool sessionsLoaded_ = false;
};
