#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KRTiPhoneSDK/QVGroup.h"
#include "KRTiPhoneSDK/QVGroupNoticeMessage.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/store/QVSession.h"
#include "platform/base/object.h"
#include "platform/store/database.h"

// File name of the chat database inside the user's folder under the caches directory.
inline constexpr const char* kChatDatabaseFileName = "im_demo.db";
// Logged when the user's folder cannot be made; the open then fails and so does everything after.
inline constexpr const char* kChatDatabaseDirectoryFailedLog = "Create Database Directory Failed.";

// The signed-in user's chat database: the conversation list, one message table per
// conversation ("Chat_" + MD5 of its id), stored peer names, group information and group
// notices, in one SQLite file in a folder named by the MD5 of the user's account.
//
// Every value reaches SQLite as a bound parameter; only table names made here (from an MD5
// digest) are written into statement texts. Failures answer false, nothing, 0 or an empty list
// and are logged by the database wrapper.
//
// Threads: every operation takes the store's lock, so the store may be called from any thread,
// one operation at a time; the chat screens call it on the main thread, the conversation
// list's deletions on a background queue. Session saves post notifications and refresh the tab
// bar's marks on the calling thread.
class IMMsgDBAccess : public foundation::Object {
  FOUNDATION_CLASS(IMMsgDBAccess)

 public:
  static std::shared_ptr<IMMsgDBAccess> sharedInstance();

  // --- Opening and table names ---

  // Closes the open database and opens the account's; an empty account changes nothing.
  void openDatabaseWithUserName(const std::string& account);
  std::shared_ptr<store::Database> dataBase() const;
  void setDataBase(std::shared_ptr<store::Database> database);
  // Runs the CREATE text unless a table of that name exists (names compared in lower case).
  bool createTable(const std::string& table, const std::string& sql);
  // "Chat_" followed by the MD5 hex digest of the conversation id.
  static std::string SessionTableName(std::string_view sessionId);
  // The message table of the conversation, created when missing.
  std::string IMMessageTableCreateWithSession(const std::string& sessionId);
  // False for an empty id.
  bool isChatTableExist(const std::string& sessionId);
  bool checkTableExist(const std::string& table);
  // The first column of the first row as a 32-bit number; 0 without a row.
  int getCountWithSql(const std::string& sql, const std::vector<foundation::Value>& arguments = {});
  static std::string getDateTime(std::int64_t milliseconds);
  static std::int64_t getDateInt(std::string_view text);
  static bool getGroupFlag(std::string_view sessionId);
  // "[语音]", "[图片]", "[视频]" or "[文件]" by the path's suffix (case-sensitive).
  static std::string getMessageMediaType(std::string_view path);

  // --- Sessions ---

  // Stores the session (replacing its row), refreshes its head image, name and sex, refreshes
  // the tab bar's marks and, for a gift summary, posts the gift list refresh.
  void updateSession(const std::shared_ptr<QVSession>& session);
  // Every stored session by conversation id, display fields filled; messages a conversation
  // left sending are marked failed on the way.
  std::map<std::string, std::shared_ptr<QVSession>> loadAllSessions();
  bool deleteSession(const std::string& sessionId);
  bool deleteAllSession();
  int getUnreadMessageCountFromSession();
  // The user data of the conversation's newest message that has some; the id itself when none.
  std::string getuserData(const std::string& sessionId);
  // Turns the conversation's sending messages into failed ones.
  bool updateMessageStateFailedAndSessionId(const std::string& sessionId);

  // --- Messages ---

  // Stores one more row (a message added twice is there twice); false without a conversation id.
  bool addMessage(const QVMessage& message);
  // Fills the six body parameters (type, text, local path, URL, server time, remark) from
  // `index` on; the number after the last one, or `index` for a body it does not store.
  static int setValueDicAndMediaMsgBody(store::PreparedUpdate& insert, const QVMessageBody* body, int index);
  // The body of the current row of a message query; null for a location or unknown type.
  static std::shared_ptr<QVMessageBody> getMessageBodyWithResultSet(const store::ResultSet& row, std::int64_t type);
  // The readers make the conversation's table when it is missing. Lists are oldest first.
  std::vector<std::shared_ptr<QVMessage>> getAllMessageOfSessionId(const std::string& sessionId);
  // The newest message that has user data; null when none has.
  std::shared_ptr<QVMessage> getLastMessageWithSessionID(const std::string& sessionId);
  // The newest `count` messages.
  std::vector<std::shared_ptr<QVMessage>> getLatestSomeMessagesCount(int count, const std::string& sessionId);
  // The newest `count` messages meeting a condition of the store's own ("createdTime < ?"),
  // its values bound from `arguments`.
  std::vector<std::shared_ptr<QVMessage>> getSomeMessagesCountAndConditions(int count, const std::string& condition,
                                                                            std::vector<foundation::Value> arguments,
                                                                            const std::string& sessionId);
  // The newest `count` messages created before the time, or at or after it.
  std::vector<std::shared_ptr<QVMessage>> getSomeMessagesCountBeforeTime(int count, const std::string& sessionId,
                                                                         std::int64_t time);
  std::vector<std::shared_ptr<QVMessage>> getSomeMessagesCountAfterTime(int count, const std::string& sessionId,
                                                                        std::int64_t time);
  // The bodies of the conversation's messages of one body type.
  std::vector<std::shared_ptr<QVMessageBody>> getAllLocalPathMessageOfSessionId(const std::string& sessionId,
                                                                                std::int64_t type);
  // Updates and deletes answer false when the conversation has no table.
  bool updateMessageLocalPath(const std::string& messageId, const std::string& path, std::int64_t downloadState,
                              const std::string& sessionId);
  bool updateState(std::int64_t state, const std::string& messageId, const std::string& sessionId);
  bool updateMessageId(const std::string& newMessageId, std::int64_t time, const std::string& oldMessageId,
                       const std::string& sessionId);
  bool deleteMessage(const std::string& messageId, const std::string& sessionId);
  // Whether the conversation already holds a message with that id.
  bool hasMessage(const std::string& messageId, const std::string& sessionId);
  // Whether the conversation already holds a message of that sender with that user data.
  bool hasMessageFrom(const std::string& sender, const std::string& userData, const std::string& sessionId);
  // Empties the conversation's table; the table stays.
  bool deleteMessageOfSession(const std::string& sessionId);

  // --- Stored peer names ---

  // "" when none is stored.
  std::string getUserName(const std::string& account);
  // 1 when none is stored.
  std::int64_t getUserSex(const std::string& account);
  // Stores nothing unless both texts are non-empty.
  bool addUserName(const std::string& account, const std::string& name, std::int64_t sex);

  // --- Group information ---

  bool addGroupID(const QVGroup& group);
  // The number of groups stored.
  int addGroupIDs(const std::vector<std::shared_ptr<QVGroup>>& groups);
  std::string getGroupNameOfId(const std::string& groupId);
  // False without a row.
  bool isDiscussOfGroupId(const std::string& groupId);
  // True without a row: a group's notices are signalled unless switched off.
  bool isNoticeOfGroupId(const std::string& groupId);
  bool setIsNotice(bool isNotice, const std::string& groupId);

  // --- Group notices ---

  bool addGroupMessage(const QVGroupNoticeMessage& notice);
  // The number of notices stored.
  int addGroupMessages(const std::vector<std::shared_ptr<QVGroupNoticeMessage>>& notices);
  // Fills the five kind-specific parameters from `index` on; the number after the last one, or
  // `index` for a kind it does not know.
  static int setValueDicAndGroupMsg(store::NamedArguments& arguments, const QVGroupNoticeMessage& notice, int index);
  // The notice of the current row of a notice query; null for an unknown kind.
  static std::shared_ptr<QVGroupNoticeMessage> getGroupMsgWithResultSet(const store::ResultSet& row);
  // Up to `count` notices, newest first.
  std::vector<std::shared_ptr<QVGroupNoticeMessage>> getSomeGroupMessagesCount(int count);
  // Up to `count` notices of the group created at or before the time, last stored first.
  std::vector<std::shared_ptr<QVGroupNoticeMessage>> getSomeGroupMessagesCountOfGroup(int count,
                                                                                       const std::string& groupId,
                                                                                       std::int64_t beforeTime);
  // Each sender's newest notice, newest first.
  std::vector<std::shared_ptr<QVGroupNoticeMessage>> getGroupSessionArray();
  int getUnreadGroupMessageCount();
  int getUnreadGroupMessageCountOfGroup(const std::string& groupId);
  int getAllGroupMessageCount();
  int getAllGroupMessageCountOfGroup(const std::string& groupId);
  bool markGroupMessagesAsRead();
  bool markGroupMessagesAsReadOfGroup(const std::string& groupId);
  // Marks the group's notices about that member, or from that admin, as accepted (confirm 2).
  bool markGroupMessagesAsDownOfGroupAndMemberId(const std::string& groupId, const std::string& member);
  bool markGroupMessagesAsDownOfGroupAndAdminId(const std::string& groupId, const std::string& admin);
  bool deleteGroupMessagesOfGroup(const std::string& groupId);
  bool clearGroupMessageTable();
  bool deleteAllGroupNotice();

  // --- Plain statements ---

  // Runs a statement text of the store itself (no outside values in it).
  bool runSql(const std::string& sql, const std::vector<foundation::Value>& arguments = {});
  // Empties one of the store's tables; false for a name that is not a plain identifier.
  bool deleteWithTable(const std::string& table);

 private:
  using Lock = std::unique_lock<std::recursive_mutex>;
  Lock lock() const { return Lock(mutex_); }

  void prepareTables();
  void moveOlderGroupTable();
  void dropOlderTriggers();
  // The newest user data of the conversation, none when no message has any.
  std::optional<std::string> lastUserData(const std::string& sessionId);
  void refreshDisplayFields(QVSession& session);
  static std::shared_ptr<QVMessage> messageWithResultSet(const store::ResultSet& row);
  std::vector<std::shared_ptr<QVMessage>> messagesOf(const std::string& sql,
                                                     const std::vector<foundation::Value>& arguments = {});
  std::vector<std::shared_ptr<QVGroupNoticeMessage>> groupNoticesOf(std::unique_ptr<store::ResultSet> rows);

  mutable std::recursive_mutex mutex_;
  std::shared_ptr<store::Database> dataBase_;
  // The message insert of the conversation's table, made with the table when missing; null
  // when neither prepares.
  store::PreparedUpdate* messageInsertOf(const std::string& sessionId);

  // A message table known to exist on the open database, and its insert once one was made.
  struct ChatTable {
    std::string name;
    std::shared_ptr<store::PreparedUpdate> insert;
  };
  // By conversation id: tables are never dropped, and a known one costs no digest and no
  // schema look-up.
  std::map<std::string, ChatTable> knownChatTables_;
};
