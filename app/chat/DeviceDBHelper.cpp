/*
 * Keeps the conversation list in memory in step with the chat store. Stored messages and notices
 * are first folded into a cached session, which supplies the summary, time and unread count, and
 * then the rows are written through the store. The convert methods touch only the cache, so their
 * callers must save the session themselves; the group-notice session is not saved here but rebuilt
 * from stored notices on loading. openDataBasePath has to run first, since it selects the account
 * whose rows everything else reads and writes. Sessions are shared pointers changed in place, so
 * whoever holds one sees later updates.
 */
#include "app/chat/DeviceDBHelper.h"

#include <algorithm>

#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "app/shell/AppGeneral.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"

namespace {

// The list summary of a message's body.
std::string sessionSummaryOf(const QVMessageBody* body) {
  // Only text and call bodies supply their own words; voice, video and image get fixed labels and
  // whatever is left is labelled as a file. The static casts below rely on the reported type
  // matching the body's class.
  switch (body ? body->messageBodyType() : 0) {
    case kQVMessageBodyText:
      return static_cast<const QVTextMessageBody*>(body)->text();
    case kQVMessageBodyVoice:
      return "[语音]";
    case kQVMessageBodyVideo:
      return "[视频]";
    case kQVMessageBodyImage:
      return "[图片]";
    case kQVMessageBodyCall:
      return static_cast<const QVCallMessageBody*>(body)->callText();
    default:
      return "[文件]";
  }
}

IMMsgDBAccess& chatStore() { return *IMMsgDBAccess::sharedInstance(); }

}  // namespace

std::shared_ptr<DeviceDBHelper> DeviceDBHelper::sharedInstance() {
  return foundation::Shared<DeviceDBHelper>::instance();
}

// The store must be switched before the cache is dropped, because the closing getMyCustomSession
// reloads at once from whichever store is open. Its return value is not needed; the call is made
// to fill sessionDic_, so the cache is loaded again when this returns.
void DeviceDBHelper::openDataBasePath(const std::string& userName) {
  chatStore().openDatabaseWithUserName(userName);
  userName_ = userName;
  sessionDic_.clear();
  sessionsLoaded_ = false;
  getMyCustomSession();
}

// Uses find rather than operator[], so asking for an unknown conversation gives null and does not
// leave an empty entry that the list would then show.
std::shared_ptr<QVSession> DeviceDBHelper::cachedSession(const std::string& sessionId) const {
  const auto found = sessionDic_.find(sessionId);
  return found == sessionDic_.end() ? nullptr : found->second;
}

void DeviceDBHelper::loadSessions() {
  sessionDic_ = chatStore().loadAllSessions();
  // Set before the notices are folded in; noticeConvertToSession reads the cache directly, so it
  // works on the map just loaded.
  sessionsLoaded_ = true;
  for (const auto& notice : chatStore().getGroupSessionArray()) {
    if (!notice || notice->sender().empty()) continue;
    // Notices without a sender are skipped, as in addNewGroupMessage. All the others share one
    // session, so the last one in the array decides its text and time.
    const auto session = noticeConvertToSession(*notice);
    // Replaces the count that noticeConvertToSession has just raised by one; on loading, the
    // store's own unread total is the right figure, not the number of notices walked through.
    session->setUnreadCount(chatStore().getUnreadGroupMessageCount());
  }
}

// Loads on first use, then copies the map's pointers into a vector and sorts that; the map itself
// stays ordered by id.
std::vector<std::shared_ptr<QVSession>> DeviceDBHelper::getMyCustomSession() {
  if (!sessionsLoaded_) loadSessions();
  std::vector<std::shared_ptr<QVSession>> sessions;
  sessions.reserve(sessionDic_.size());
  for (const auto& [id, session] : sessionDic_) sessions.push_back(session);
  const std::string assistant = AppGeneral::MarIMVoipNum();
  // The assistant's session wins whatever its time. The rest go by descending time, and the stable
  // sort leaves sessions of equal time in the map's id order, so they don't swap places between
  // calls.
  std::stable_sort(sessions.begin(), sessions.end(), [&assistant](const auto& a, const auto& b) {
    const bool aFirst = a->sessionId() == assistant;
    const bool bFirst = b->sessionId() == assistant;
    if (aFirst != bFirst) return aFirst;
    return a->dateTime() > b->dateTime();
  });
  return sessions;
}

// Takes the message by non-const reference because its timestamp may be rewritten. The unread
// count is left alone: addNewMessage sets it, while deleteMessage keeps it as it was.
std::shared_ptr<QVSession> DeviceDBHelper::messageConvertToSession(QVMessage& message) {
  std::int64_t time = chatLeadingNumber(message.timestamp());
  auto session = cachedSession(message.sessionId());
  if (session) {
    // A conversation's times never go backwards.
    if (time < session->dateTime()) {
      // With the session at 5000, a message stamped 4200 becomes 5001 in both places, so it sorts
      // after what is already there. A message at exactly 5000 keeps its time.
      time = session->dateTime() + 1;
      message.setTimestamp(chatTimeText(time));
    }
  } else {
    session = foundation::make<QVSession>();
  }
  const QVMessageBody* body = message.messageBody().get();
  session->setSessionId(message.sessionId());
  session->setDateTime(time);
  session->setType(body ? static_cast<std::int32_t>(body->messageBodyType()) : 0);
  session->setText(sessionSummaryOf(body));
  // Needed for a new session; for a cached one it stores the same pointer again.
  sessionDic_[message.sessionId()] = session;
  return session;
}

// The order is the name known to the app, then the notice's nickname, then the bare account. A
// lookup that returns the account itself counts as no name, so that the nickname still gets its
// chance.
std::string DeviceDBHelper::getMemberName(const std::string& account, const std::optional<std::string>& nickName) {
  const std::string shown = DemoGlobalClass::sharedInstance()->getOtherNameWithPhone(account);
  if (!shown.empty() && shown != account) return shown;
  if (nickName && !nickName->empty()) return *nickName;
  return account;
}

// The stored name goes before the one carried by the notice, and the id is the last resort, so the
// summary is empty only if all three are.
std::string DeviceDBHelper::getGroupName(const std::string& groupId, const std::string& groupName) {
  std::string stored = chatStore().getGroupNameOfId(groupId);
  if (!stored.empty()) return stored;
  if (!groupName.empty()) return groupName;
  return groupId;
}

// Each call counts one more unread notice, so passing the same notice twice counts it twice. The
// text depends on the notice's class; for a class not matched below, an existing session keeps its
// previous text while its time and count still move on.
std::shared_ptr<QVSession> DeviceDBHelper::noticeConvertToSession(const QVGroupNoticeMessage& notice) {
  auto session = cachedSession(kGroupNoticeSessionId);
  if (session) {
    session->setUnreadCount(session->unreadCount() + 1);
  } else {
    session = foundation::make<QVSession>();
    session->setSessionId(kGroupNoticeSessionId);
    session->setUnreadCount(1);
    sessionDic_[kGroupNoticeSessionId] = session;
  }
  session->setDateTime(chatLeadingNumber(notice.dateCreated()));
  session->setType(kQVSessionTypeGroupNotice);

  const std::string group = getGroupName(notice.groupId(), notice.groupName());
  const std::string kind = notice.isDiscuss() ? "讨论组" : "群组";
  auto member = [this](const std::string& account, const std::string& nick) { return getMemberName(account, nick); };
  // Only 2 reads as agreed; any other value reads as refused.
  auto answer = [](std::int64_t confirm) { return std::string(confirm == 2 ? "同意" : "拒绝"); };
  using foundation::format;
  if (dynamic_cast<const QVDismissGroupMsg*>(&notice)) {
    session->setText(format("%@%@被解散", kind, group));
  } else if (const auto* invite = dynamic_cast<const QVInviterMsg*>(&notice)) {
    session->setText(format("\"%@\"邀请您加入\"%@\"%@", member(invite->admin(), invite->nickName()), group, kind));
  } else if (const auto* propose = dynamic_cast<const QVProposerMsg*>(&notice)) {
    session->setText(format("\"%@\"申请加入%@\"%@\"", member(propose->proposer(), propose->nickName()), kind, group));
  } else if (const auto* join = dynamic_cast<const QVJoinGroupMsg*>(&notice)) {
    session->setText(format("\"%@\"加入%@\"%@\"", member(join->member(), join->nickName()), kind, group));
  } else if (const auto* quit = dynamic_cast<const QVQuitGroupMsg*>(&notice)) {
    session->setText(format("\"%@\"退出%@\"%@\"", member(quit->member(), quit->nickName()), kind, group));
  } else if (const auto* removed = dynamic_cast<const QVRemoveMemberMsg*>(&notice)) {
    session->setText(format("\"%@\"被移除%@\"%@\"", member(removed->member(), removed->nickName()), kind, group));
  } else if (const auto* invited = dynamic_cast<const QVReplyInviteGroupMsg*>(&notice)) {
    // For member A, inviter B, group G and confirm 2 this gives "A"同意"B"的邀请加入群组"G". The inviter is
    // shown as the raw account, without a name lookup.
    session->setText(format("\"%@\"%@\"%@\"的邀请加入%@\"%@\"", member(invited->member(), invited->nickName()),
                            answer(invited->confirm()), invited->admin(), kind, group));
  } else if (const auto* joined = dynamic_cast<const QVReplyJoinGroupMsg*>(&notice)) {
    session->setText(format("%@\"%@\"%@\"%@\"的加入申请", group, answer(joined->confirm()), kind,
                            member(joined->member(), joined->nickName())));
  } else if (const auto* modified = dynamic_cast<const QVModifyGroupMsg*>(&notice)) {
    const auto& changes = modified->modifyDic();
    // A null change set gives an empty string, so the summary then ends at the colon.
    const std::string json = changes.is_null() ? std::string() : foundation::json::pretty(changes);
    session->setText(format("\"%@\"修改%@\"%@\"信息:%@", getMemberName(modified->member(), std::nullopt), kind, group, json));
  } else if (const auto* admin = dynamic_cast<const QVChangeAdminMsg*>(&notice)) {
    session->setText(format("\"%@\"成为\"%@%@的管理员\"", admin->nickName(), group, kind));
  }
  return session;
}

void DeviceDBHelper::addNewMessage(const std::shared_ptr<QVMessage>& message, const std::string& openSessionId) {
  if (!message) return;
  // Must come before addMessage: it may raise the message's timestamp, and the row has to be
  // stored with the raised time to agree with the session.
  const auto session = messageConvertToSession(*message);
  session->setUnreadCount(message->sessionId() == openSessionId ? 0 : session->unreadCount() + 1);
  chatStore().addMessage(*message);
  chatStore().updateSession(session);
}

void DeviceDBHelper::addNewGroupMessage(const std::shared_ptr<QVGroupNoticeMessage>& notice) {
  if (!notice) return;
  // A notice without a sender is stored but leaves the list entry and its unread count untouched.
  if (!notice->sender().empty()) noticeConvertToSession(*notice);
  chatStore().addGroupMessage(*notice);
}

// The number of messages is given by size; no limit of a hundred is applied here.
std::vector<std::shared_ptr<QVMessage>> DeviceDBHelper::getLatestHundredMessageOfSessionId(const std::string& sessionId,
                                                                                         int size) {
  return chatStore().getLatestSomeMessagesCount(size, sessionId);
}

std::vector<std::shared_ptr<QVMessage>> DeviceDBHelper::getMessageOfSessionId(const std::string& sessionId,
                                                                            const std::string& beforeTime,
                                                                            int pageSize) {
  return chatStore().getSomeMessagesCountBeforeTime(pageSize, sessionId, chatLeadingNumber(beforeTime));
}

std::vector<std::shared_ptr<QVMessageBody>> DeviceDBHelper::getAllTypeMessageLocalPathOfSessionId(
    const std::string& sessionId, std::int64_t type) {
  return chatStore().getAllLocalPathMessageOfSessionId(sessionId, type);
}

std::vector<std::shared_ptr<QVMessage>> DeviceDBHelper::getAllMessagesOfSessionId(const std::string& sessionId) {
  return chatStore().getAllMessageOfSessionId(sessionId);
}

std::vector<std::shared_ptr<QVGroupNoticeMessage>> DeviceDBHelper::getLatestHundredGroupNotice() {
  return chatStore().getSomeGroupMessagesCount(100);
}

std::shared_ptr<QVGroupNoticeMessage> DeviceDBHelper::getLatestGroupMessage() {
  const auto notices = chatStore().getSomeGroupMessagesCount(1);
  return notices.empty() ? nullptr : notices.front();
}

void DeviceDBHelper::markMessagesAsReadOfSession(const std::string& sessionId) {
  const auto session = cachedSession(sessionId);
  // Without a cached session nothing is written, not even to the store.
  if (!session) return;
  session->setUnreadCount(0);
  chatStore().updateSession(session);
}

void DeviceDBHelper::markGroupMessagesAsRead() {
  if (const auto session = cachedSession(kGroupNoticeSessionId)) session->setUnreadCount(0);
  // The store has to be marked too, because loadSessions takes the notice count from there and
  // would otherwise bring the old number back.
  chatStore().markGroupMessagesAsRead();
}

// The time is set as given, without the raising done in messageConvertToSession. The row is found
// by its old id, and is updated even when no session is cached.
void DeviceDBHelper::updateMessageId(const QVMessage& message, std::int64_t time, const std::string& oldMessageId) {
  if (const auto session = cachedSession(message.sessionId())) {
    session->setDateTime(time);
    chatStore().updateSession(session);
  }
  chatStore().updateMessageId(message.messageId(), time, oldMessageId, message.sessionId());
}

void DeviceDBHelper::deleteMessage(const std::shared_ptr<QVMessage>& message,
                                   const std::shared_ptr<QVMessage>& previous) {
  if (!message) return;
  if (previous) {
    // Read before the conversion, which treats the earlier message as late and raises its time.
    // With the session at 2000 and the previous message at 1500, the conversion leaves the session
    // at 2001, and setDateTime then puts it back to 1500.
    const std::int64_t previousTime = chatLeadingNumber(previous->timestamp());
    const auto session = messageConvertToSession(*previous);
    session->setDateTime(previousTime);
    chatStore().updateSession(session);
  } else {
    sessionDic_.erase(message->sessionId());
    chatStore().deleteSession(message->sessionId());
  }
  foundation::NotificationCenter::defaultCenter().post(kNotificationMainViewDidAppear);
  chatStore().deleteMessage(message->messageId(), message->sessionId());
}

// The notification goes out last, so observers that read the cache or the store find the
// conversation already gone.
void DeviceDBHelper::deleteAllMessageOfSession(const std::string& sessionId) {
  sessionDic_.erase(sessionId);
  chatStore().deleteSession(sessionId);
  chatStore().deleteMessageOfSession(sessionId);
  foundation::NotificationCenter::defaultCenter().post(kNotificationDeleteLocalSessionMessage, sessionId);
}

// Only text and type are reset; the session's time stays, so the emptied conversation keeps its
// place in the list.
void DeviceDBHelper::deleteAllMessageSaveSessionOfSession(const std::string& sessionId) {
  if (const auto session = cachedSession(sessionId)) {
    session->setText("");
    session->setType(kQVMessageBodyText);
    chatStore().updateSession(session);
  }
  chatStore().deleteMessageOfSession(sessionId);
  foundation::NotificationCenter::defaultCenter().post(kNotificationDeleteLocalSessionMessage, sessionId);
}

void DeviceDBHelper::clearGroupMessageTable() {
  sessionDic_.erase(kGroupNoticeSessionId);
  chatStore().clearGroupMessageTable();
}
