/*
 * Keeps the conversation list in the session table and the users' names and sex in the userName
 * table. A session row holds no head image, name or sex: refreshDisplayFields adds these to the
 * object, from the app's peer record or else from the newest user data in the conversation's
 * messages. Loading the list also marks messages left in the sending state as failed.
 */
#include <string>
#include <vector>

#include "app/chat/ChatMessageConventions.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "app/shell/AppGeneral.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/notification_center.h"

// Inserts the row, completes the same object with its display fields and then tells the rest of
// the app. The caller's session is therefore changed, and the lock stays held while the
// notifications are posted.
void IMMsgDBAccess::updateSession(const std::shared_ptr<QVSession>& session) {
  if (!session) return;
  auto guard = lock();
  runSql("INSERT INTO session(sessionId, dateTime, type, text, unreadCount) VALUES (?,?,?,?,?)",
         {foundation::Value(session->sessionId()), foundation::Value(session->dateTime()),
          foundation::Value(session->type()), foundation::Value(session->text()),
          foundation::Value(session->unreadCount())});
  refreshDisplayFields(*session);
  AppGeneral::addNotice();
  // Only encoded texts are gift messages. The first field decides who is told: if it equals the
  // signed-in user's id, the gift list is refreshed, otherwise the details notification goes out
  // with the full text. Other texts post neither.
  if (isBeEncoded(session->text())) {
    const auto gift = splitChatFields(session->text());
    if (gift.front() == UserModel::sharedInstance()->userID()) {
      foundation::NotificationCenter::defaultCenter().post("NOTIFICATION_REFREASH_USER_GIFT_LIST");
    } else {
      foundation::NotificationCenter::defaultCenter().post("NOTIFICATION_REFREASH_GIFT_DETAILS",
                                                           foundation::Value(session->text()));
    }
  }
}

// The peer record the app keeps wins; without one, the newest user data of the conversation
// gives head image, name and sex, and becomes the peer record. A conversation without user data
// leaves the head image empty (never the conversation id).
void IMMsgDBAccess::refreshDisplayFields(QVSession& session) {
  // A peer record ends the work here, so the message table is neither read nor created.
  if (const auto peer = AppGeneral::dicWithSessionID(session.sessionId())) {
    session.setHeadUrl(foundation::textOf(foundation::get(*peer, "url")));
    session.setUserName(foundation::textOf(foundation::get(*peer, "name")));
    session.setSex(foundation::longLongValue(foundation::get(*peer, "sex")));
    return;
  }
  const auto userData = lastUserData(session.sessionId());
  const std::vector<std::string> parts = userData ? splitChatFields(*userData) : std::vector<std::string>{};
  // The fields are head image, name and sex, in that order, and each is set only if present. With
  // two fields the session keeps the sex it already had.
  if (!parts.empty()) session.setHeadUrl(parts[0]);
  if (parts.size() >= 2) session.setUserName(parts[1]);
  if (parts.size() >= 3) session.setSex(chatLeadingNumber(parts[2]));
  // Runs even when no user data was found, so the stored record then holds whatever the session
  // object already had.
  AppGeneral::storePersonHeadUrl(session.headUrl(), session.userName(), std::to_string(session.sex()),
                                 session.sessionId());
}

// The result is a map, so iteration goes by conversation id and the query's time order is lost; a
// caller that wants the latest first has to sort by dateTime.
std::map<std::string, std::shared_ptr<QVSession>> IMMsgDBAccess::loadAllSessions() {
  auto guard = lock();
  std::map<std::string, std::shared_ptr<QVSession>> sessions;
  if (!dataBase_) return sessions;
  auto rows = dataBase_->executeQuery(
      "SELECT sessionId, dateTime, type, text, unreadCount, sumCount FROM session ORDER BY dateTime DESC");
  while (rows->next()) {
    std::string sessionId = rows->stringForColumn(0);
    if (sessionId.empty()) continue;
    auto session = foundation::make<QVSession>();
    session->setSessionId(sessionId);
    session->setDateTime(rows->longLongIntForColumn(1));
    session->setType(rows->intForColumn(2));
    session->setText(rows->stringForColumn(3));
    session->setUnreadCount(rows->intForColumn(4));
    session->setSumCount(rows->intForColumn(5));
    refreshDisplayFields(*session);
    sessions[sessionId] = session;
    // Every message still marked as sending becomes failed, so the list should be loaded before
    // new messages are sent; one under way at this moment would be marked as well.
    updateMessageStateFailedAndSessionId(sessionId);
  }
  return sessions;
}

bool IMMsgDBAccess::updateMessageStateFailedAndSessionId(const std::string& sessionId) {
  auto guard = lock();
  if (!isChatTableExist(sessionId)) return false;
  // The first value is the new state and the second the one searched for; swapping them would turn
  // failed messages back into sending ones.
  return runSql("UPDATE " + SessionTableName(sessionId) + " SET state=? WHERE state=? ",
                {foundation::Value(kQVMessageStateFailed), foundation::Value(kQVMessageStateSending)});
}

// Removes only the entry in the list. The messages remain in their own table until
// deleteMessageOfSession is called.
bool IMMsgDBAccess::deleteSession(const std::string& sessionId) {
  if (sessionId.empty()) return false;
  return runSql("DELETE FROM session WHERE sessionId = ?", {foundation::Value(sessionId)});
}

bool IMMsgDBAccess::deleteAllSession() { return deleteWithTable("session"); }

int IMMsgDBAccess::getUnreadMessageCountFromSession() {
  // Over an empty table sum() still yields one row, holding NULL, so the count is then read from
  // that NULL and not from the fallback for a missing row.
  return getCountWithSql("SELECT sum(unreadCount) FROM session");
}

// Looks for the newest non-empty user data and returns nothing if there is none, which lets
// callers choose their own fallback: getuserData takes the conversation id, refreshDisplayFields
// leaves the head image alone.
std::optional<std::string> IMMsgDBAccess::lastUserData(const std::string& sessionId) {
  if (sessionId.empty()) return std::nullopt;
  auto guard = lock();
  if (!dataBase_) return std::nullopt;
  const std::string table = IMMessageTableCreateWithSession(sessionId);
  auto rows = dataBase_->executeQuery("SELECT userData FROM " + table +
                                      " WHERE userData IS NOT NULL AND userData != '' ORDER BY createdTime DESC "
                                      "LIMIT 1");
  if (!rows->next()) return std::nullopt;
  return rows->stringForColumn(0);
}

std::string IMMsgDBAccess::getuserData(const std::string& sessionId) {
  return lastUserData(sessionId).value_or(sessionId);
}

std::string IMMsgDBAccess::getUserName(const std::string& account) {
  auto guard = lock();
  if (!dataBase_) return {};
  auto rows = dataBase_->executeQuery("SELECT nickName FROM userName WHERE userid=?", {foundation::Value(account)});
  return rows->next() ? rows->stringForColumn(0) : std::string();
}

// An unknown account and a missing database both give 1, which a caller cannot tell from a stored
// 1.
std::int64_t IMMsgDBAccess::getUserSex(const std::string& account) {
  auto guard = lock();
  if (!dataBase_) return 1;
  auto rows = dataBase_->executeQuery("SELECT sex FROM userName WHERE userid=?", {foundation::Value(account)});
  return rows->next() ? rows->longLongIntForColumn(0) : 1;
}

bool IMMsgDBAccess::addUserName(const std::string& account, const std::string& name, std::int64_t sex) {
  // An empty name is refused because getUserName uses the empty string to say that no name is
  // known.
  if (account.empty() || name.empty()) return false;
  return runSql("INSERT INTO userName(userid,nickName,sex) VALUES (?,?,?)",
                {foundation::Value(account), foundation::Value(name), foundation::Value(sex)});
}
