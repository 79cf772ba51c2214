/*
 * Writes chat messages to one table per conversation and turns the rows back into message objects.
 * addMessage binds thirteen parameters, the last six chosen by the kind of body, and messagesOf
 * rebuilds each row through messageWithResultSet and getMessageBodyWithResultSet, so both
 * directions must agree on what the text and remark columns hold. Readers create a conversation's
 * table when it is absent, whereas updates, deletions and existence checks answer false. The lock
 * is held from the table lookup to the end of the statement.
 */
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/chat/store/IMMsgDBAccess.h"

namespace {

// What every message reader selects; the last two readers add dstate.
constexpr const char* kMessageColumns =
    "SID, msgid, sender, receiver, createdTime, userData, state, msgType, text, localPath, URL, serverTime, remark";
constexpr const char* kPagedMessageColumns =
    "msgid, sender, receiver, createdTime , userData , SID, state, msgType, text, localPath, URL, serverTime, "
    "dstate, remark";
// Separates a video's thumbnail address from its file length in the remark column.
constexpr std::string_view kVideoRemarkSeparator = "$$$";

// The remark of a file body: a picture's thumbnail address, a video's thumbnail address with
// its length, a voice clip's or file's display name. Empty for none (stored as NULL).
std::string fileRemarkOf(const QVFileMessageBody& body) {
  // The derived kinds are tested first because pictures and videos are file bodies too and would
  // otherwise be stored with their display name.
  if (auto* image = dynamic_cast<const QVImageMessageBody*>(&body)) return image->thumbnailRemotePath();
  if (auto* video = dynamic_cast<const QVVideoMessageBody*>(&body)) {
    // Without a thumbnail address the length is not stored either. With address t.jpg and the
    // integer length 12 the remark becomes t.jpg$$$12, which getMessageBodyWithResultSet takes
    // apart again.
    if (video->thumbnailRemotePath().empty()) return {};
    return video->thumbnailRemotePath() + std::string(kVideoRemarkSeparator) + std::to_string(video->fileLength());
  }
  return body.displayName();
}

// Fills what the file kinds share. The remark column is left to the caller, since its meaning
// differs between voice, video, picture and file.
void fillFileBody(QVFileMessageBody& body, const store::ResultSet& row) {
  body.initWithFile(row.stringForColumn("localPath"), "");
  body.setRemotePath(row.stringForColumn("URL"));
  body.setServerTime(row.stringForColumn("serverTime"));
  body.setMediaDownloadStatus(static_cast<std::uint64_t>(row.longLongIntForColumn("dstate")));
}

}  // namespace

// Binds msgType, text, localPath, URL, serverTime and remark from parameter `index` on; a
// message without a body of these kinds leaves them NULL.
int IMMsgDBAccess::setValueDicAndMediaMsgBody(store::PreparedUpdate& insert, const QVMessageBody* body, int index) {
  // A dynamic_cast of a null pointer yields null, so a message without a body falls through all
  // three tests to the last branch.
  if (auto* text = dynamic_cast<const QVTextMessageBody*>(body)) {
    insert.bindInteger(index, kQVMessageBodyText)
        .bindTextOrNull(index + 1, text->text())
        .bindText(index + 2, "")
        .bindText(index + 3, "")
        .bindInteger(index + 4, 0)
        .bindText(index + 5, "");
  } else if (auto* file = dynamic_cast<const QVFileMessageBody*>(body)) {
    // One branch serves voice, video, picture and plain file: messageBodyType() records which it
    // is, and the text column receives a label chosen by the path's suffix. The local path decides
    // the label when there is one, otherwise the remote path does.
    insert.bindInteger(index, file->messageBodyType())
        .bindText(index + 1, getMessageMediaType(file->localPath().empty() ? file->remotePath() : file->localPath()))
        .bindTextOrNull(index + 2, file->localPath())
        .bindTextOrNull(index + 3, file->remotePath())
        .bindTextOrNull(index + 4, file->serverTime())
        .bindTextOrNull(index + 5, fileRemarkOf(*file));
  } else if (auto* call = dynamic_cast<const QVCallMessageBody*>(body)) {
    insert.bindInteger(index, kQVMessageBodyCall)
        .bindTextOrNull(index + 1, call->callText())
        .bindText(index + 2, "")
        .bindText(index + 3, "")
        .bindInteger(index + 4, 0)
        .bindInteger(index + 5, call->calltype());
  } else {
    // An unchanged index tells the caller that nothing was bound.
    return index;
  }
  // Six columns were bound, so this is the next free parameter: starting at 8, parameters 8 to 13
  // are filled and 14 is returned.
  return index + 6;
}

bool IMMsgDBAccess::addMessage(const QVMessage& message) {
  if (message.sessionId().empty()) return false;
  // The prepared insert is shared by all messages of the conversation, so the lock must last from
  // the first bind to run(); otherwise two threads could mix their values in one row.
  auto guard = lock();
  if (!dataBase_) return false;
  store::PreparedUpdate* insert = messageInsertOf(message.sessionId());
  if (!insert) return false;
  // The parameter numbers follow the column list in messageInsertOf. A column added or moved there
  // has to be added or moved here and in the starting index 8 below.
  insert->bindTextOrNull(1, message.sessionId())
      .bindTextOrNull(2, message.messageId())
      .bindTextOrNull(3, message.from())
      .bindTextOrNull(4, message.to())
      .bindInteger(5, getDateInt(message.timestamp()))
      .bindTextOrNull(6, message.userData())
      .bindInteger(7, message.messageState());
  setValueDicAndMediaMsgBody(*insert, message.messageBody().get(), 8);
  return insert->run();
}

// Counterpart of setValueDicAndMediaMsgBody: builds the body for a stored msgType, reading the
// remark column by the rules of that kind. A type without a case gives a null body, so users of a
// message have to test for it.
std::shared_ptr<QVMessageBody> IMMsgDBAccess::getMessageBodyWithResultSet(const store::ResultSet& row,
                                                                          std::int64_t type) {
  switch (type) {
    case kQVMessageBodyText: {
      auto body = foundation::make<QVTextMessageBody>();
      body->initWithText(row.stringForColumn("text"));
      body->setServerTime(row.stringForColumn("serverTime"));
      return body;
    }
    case kQVMessageBodyVoice: {
      auto body = foundation::make<QVVoiceMessageBody>();
      fillFileBody(*body, row);
      body->setDisplayName(row.stringForColumn("remark"));
      return body;
    }
    case kQVMessageBodyVideo: {
      auto body = foundation::make<QVVideoMessageBody>();
      fillFileBody(*body, row);
      const std::string remark = row.stringForColumn("remark");
      // An empty remark means that no thumbnail was known when the row was written; thumbnail and
      // length are then left untouched.
      if (!remark.empty()) {
        const auto parts = splitChatText(remark, kVideoRemarkSeparator);
        // Two parts are the form fileRemarkOf writes: t.jpg$$$12 gives thumbnail t.jpg and length
        // 12. With any other number of parts the whole remark is taken as the address and no
        // length is set.
        if (parts.size() == 2) {
          body->setThumbnailRemotePath(parts[0]);
          body->setFileLength(chatLeadingNumber(parts[1]));
        } else {
          body->setThumbnailRemotePath(remark);
        }
      }
      return body;
    }
    case kQVMessageBodyImage: {
      auto body = foundation::make<QVImageMessageBody>();
      fillFileBody(*body, row);
      body->setThumbnailRemotePath(row.stringForColumn("remark"));
      return body;
    }
    case kQVMessageBodyFile: {
      auto body = foundation::make<QVFileMessageBody>();
      fillFileBody(*body, row);
      body->setDisplayName(row.stringForColumn("remark"));
      return body;
    }
    case kQVMessageBodyCall: {
      auto body = foundation::make<QVCallMessageBody>();
      body->initWithCallText(row.stringForColumn("text"));
      // The call type was bound as an integer to remark and is read back here as text, then turned
      // into a number again.
      body->setCalltype(chatLeadingNumber(row.stringForColumn("remark")));
      return body;
    }
    default:
      return nullptr;
  }
}

// Needs a row with every column named here, whatever their order, because values are fetched by
// column name. The group flag is not stored; it is worked out from the conversation id.
std::shared_ptr<QVMessage> IMMsgDBAccess::messageWithResultSet(const store::ResultSet& row) {
  auto message = foundation::make<QVMessage>();
  const std::string sessionId = row.stringForColumn("SID");
  message->setIsGroup(isGroupSessionId(sessionId));
  message->setSessionId(sessionId);
  message->setMessageId(row.stringForColumn("msgid"));
  message->setFrom(row.stringForColumn("sender"));
  message->setTo(row.stringForColumn("receiver"));
  // createdTime is kept as a number of milliseconds, so that SQL can sort and compare it, and
  // becomes text again only in the message object.
  message->setTimestamp(getDateTime(row.longLongIntForColumn("createdTime")));
  message->setUserData(row.stringForColumn("userData"));
  message->setMessageState(row.intForColumn("state"));
  // A NULL msgType, as left by a message whose body was not bound, is passed on as 0.
  message->setMessageBody(getMessageBodyWithResultSet(row, row.columnIsNull(row.columnIndex("msgType"))
                                                               ? 0
                                                               : row.longLongIntForColumn("msgType")));
  return message;
}

// Takes no lock itself, so callers must already hold it. Without a database the list is empty,
// which looks the same as a conversation without messages.
std::vector<std::shared_ptr<QVMessage>> IMMsgDBAccess::messagesOf(const std::string& sql,
                                                                   const std::vector<foundation::Value>& arguments) {
  std::vector<std::shared_ptr<QVMessage>> messages;
  if (!dataBase_) return messages;
  auto rows = dataBase_->executeQuery(sql, arguments);
  while (rows->next()) messages.push_back(messageWithResultSet(*rows));
  return messages;
}

// Returns the conversation oldest first. The outer ORDER BY fixes the order; the one in the
// subquery does not affect it.
std::vector<std::shared_ptr<QVMessage>> IMMsgDBAccess::getAllMessageOfSessionId(const std::string& sessionId) {
  if (sessionId.empty()) return {};
  auto guard = lock();
  const std::string table = IMMessageTableCreateWithSession(sessionId);
  return messagesOf(std::string("SELECT  ") + kMessageColumns + " FROM (SELECT * FROM " + table +
                    " ORDER BY createdTime) ORDER BY createdTime ASC");
}

// Finds the newest message that carries user data, not simply the newest one. If the messages at
// times 10, 20 and 30 have user data only at 10 and 20, the one at 20 is returned; if none has
// any, the result is null. The whole conversation is loaded before the search starts.
std::shared_ptr<QVMessage> IMMsgDBAccess::getLastMessageWithSessionID(const std::string& sessionId) {
  if (sessionId.empty()) return nullptr;
  auto guard = lock();
  const std::string table = IMMessageTableCreateWithSession(sessionId);
  for (auto& message : messagesOf(std::string("SELECT  ") + kMessageColumns + " FROM (SELECT * FROM " + table +
                                  " ORDER BY createdTime) ORDER BY createdTime DESC")) {
    if (!message->userData().empty()) return message;
  }
  return nullptr;
}

std::vector<std::shared_ptr<QVMessage>> IMMsgDBAccess::getLatestSomeMessagesCount(int count,
                                                                                  const std::string& sessionId) {
  if (sessionId.empty()) return {};
  auto guard = lock();
  const std::string table = IMMessageTableCreateWithSession(sessionId);
  // Two sorts are needed: the inner one picks the newest rows, the outer one puts them back in
  // reading order. With times 10, 20, 30, 40 and count 2, the inner query keeps 40 and 30 and the
  // result is 30, 40. SQLite treats a negative LIMIT as no limit.
  return messagesOf(std::string("SELECT ") + kPagedMessageColumns + " FROM (SELECT * FROM " + table +
                        " ORDER BY createdTime DESC LIMIT ?) ORDER BY createdTime ASC",
                    {foundation::Value(count)});
}

// Shared by the two time-based readers. The condition becomes part of the SQL text, so it must be
// fixed text from the code, with its values passed as placeholders in the arguments.
std::vector<std::shared_ptr<QVMessage>> IMMsgDBAccess::getSomeMessagesCountAndConditions(
    int count, const std::string& condition, std::vector<foundation::Value> arguments, const std::string& sessionId) {
  if (sessionId.empty()) return {};
  auto guard = lock();
  const std::string table = IMMessageTableCreateWithSession(sessionId);
  // The count has to come last, since the LIMIT placeholder stands after those of the condition.
  arguments.emplace_back(count);
  return messagesOf(std::string("SELECT ") + kPagedMessageColumns + " FROM (SELECT * FROM " + table + " WHERE " +
                        condition + "  ORDER BY createdTime DESC LIMIT ?) ORDER BY createdTime ASC",
                    arguments);
}

std::vector<std::shared_ptr<QVMessage>> IMMsgDBAccess::getSomeMessagesCountBeforeTime(int count,
                                                                                      const std::string& sessionId,
                                                                                      std::int64_t time) {
  // The comparison is strict, so passing the time of the oldest message on display does not fetch
  // that message again. The rows returned are the ones nearest before that time, oldest first.
  return getSomeMessagesCountAndConditions(count, "createdTime < ? ", {foundation::Value(time)}, sessionId);
}

std::vector<std::shared_ptr<QVMessage>> IMMsgDBAccess::getSomeMessagesCountAfterTime(int count,
                                                                                     const std::string& sessionId,
                                                                                     std::int64_t time) {
  // Includes messages at exactly the given time. When more rows match than count allows, the
  // newest are kept: times 10, 20, 30, 40 with time 20 and count 2 give 30 and 40.
  return getSomeMessagesCountAndConditions(count, "createdTime >= ? ", {foundation::Value(time)}, sessionId);
}

// Selects by body kind alone, in time order; bodies with an empty local path are returned as well.
std::vector<std::shared_ptr<QVMessageBody>> IMMsgDBAccess::getAllLocalPathMessageOfSessionId(
    const std::string& sessionId, std::int64_t type) {
  std::vector<std::shared_ptr<QVMessageBody>> bodies;
  for (const auto& message : getAllMessageOfSessionId(sessionId)) {
    const auto& body = message->messageBody();
    // The body is null for kinds that could not be rebuilt, so it is tested before its type is
    // read.
    if (body && body->messageBodyType() == type) bodies.push_back(body);
  }
  return bodies;
}

// Records where a file body's content lies on the device, together with its download state, in one
// statement so that the two columns change together.
bool IMMsgDBAccess::updateMessageLocalPath(const std::string& messageId, const std::string& path,
                                           std::int64_t downloadState, const std::string& sessionId) {
  auto guard = lock();
  // Looking first keeps an update from creating an empty table for a conversation that has none.
  // The table name is joined into the text because SQL cannot bind names.
  if (!isChatTableExist(sessionId)) return false;
  return runSql("UPDATE " + SessionTableName(sessionId) + " SET localPath=?,dstate = ? WHERE msgid = ? ",
                {foundation::Value(path), foundation::Value(downloadState), foundation::Value(messageId)});
}

bool IMMsgDBAccess::updateState(std::int64_t state, const std::string& messageId, const std::string& sessionId) {
  auto guard = lock();
  if (!isChatTableExist(sessionId)) return false;
  return runSql("UPDATE " + SessionTableName(sessionId) + " SET state = ? WHERE msgid = ? ",
                {foundation::Value(state), foundation::Value(messageId)});
}

// Replaces id and time together. As readers sort by createdTime, the message may move to another
// place in the conversation.
bool IMMsgDBAccess::updateMessageId(const std::string& newMessageId, std::int64_t time,
                                    const std::string& oldMessageId, const std::string& sessionId) {
  auto guard = lock();
  if (!isChatTableExist(sessionId)) return false;
  return runSql("UPDATE " + SessionTableName(sessionId) + " SET msgid=?, createdTime=? WHERE msgid=? ",
                {foundation::Value(newMessageId), foundation::Value(time), foundation::Value(oldMessageId)});
}

bool IMMsgDBAccess::deleteMessage(const std::string& messageId, const std::string& sessionId) {
  auto guard = lock();
  if (!isChatTableExist(sessionId)) return false;
  return runSql("DELETE FROM " + SessionTableName(sessionId) + " WHERE msgid = ?", {foundation::Value(messageId)});
}

// An empty id is answered with false before any query. The table test comes first, as the count
// would otherwise name a table that may not exist.
bool IMMsgDBAccess::hasMessage(const std::string& messageId, const std::string& sessionId) {
  auto guard = lock();
  if (messageId.empty() || !isChatTableExist(sessionId)) return false;
  return getCountWithSql("SELECT COUNT(*) FROM " + SessionTableName(sessionId) + " WHERE msgid = ?",
                         {foundation::Value(messageId)}) > 0;
}

// Both values must match exactly. Rows whose userData is NULL never match, because in SQL a
// comparison with NULL is not true.
bool IMMsgDBAccess::hasMessageFrom(const std::string& sender, const std::string& userData,
                                   const std::string& sessionId) {
  auto guard = lock();
  if (!isChatTableExist(sessionId)) return false;
  return getCountWithSql("SELECT COUNT(*) FROM " + SessionTableName(sessionId) + " WHERE sender = ? AND userData = ?",
                         {foundation::Value(sender), foundation::Value(userData)}) > 0;
}

// Empties the conversation but keeps its table, so the entry in knownChatTables_ and its prepared
// insert stay usable. The row in the session table is not touched; deleteSession removes that one.
bool IMMsgDBAccess::deleteMessageOfSession(const std::string& sessionId) {
  auto guard = lock();
  if (!isChatTableExist(sessionId)) return false;
  return deleteWithTable(SessionTableName(sessionId));
}
