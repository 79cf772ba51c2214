/*
 * Checks the local message store and the conversation list kept beside it. Adding, deleting or
 * resending a message changes a stored row and the matching entry of sessionDic(), so many tests
 * look at both, and several reopen the same database to see what survives. Group notices of
 * different groups share one list entry, whose summary text depends on the type of notice. The
 * input comes from textMessage() with a conversation, a time and sometimes an id, or from
 * noticeOf().
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVGroupNoticeMessage.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/shell/AppGeneral.h"
#include "platform/foundation/json.h"
#include "tests/app/chat/chat_fixture.h"

namespace {

// Reduces the list to its ids in their order, so that one vector comparison checks both the
// members and the sorting.
std::vector<std::string> sessionIds(const std::vector<std::shared_ptr<QVSession>>& sessions) {
  std::vector<std::string> ids;
  for (const auto& session : sessions) ids.push_back(session->sessionId());
  return ids;
}

}  // namespace

TEST_F(ChatTest, ListPutsTheAssistantFirstThenNewestFirst) {
  // The times are 5, 1 and 9. The assistant's conversation is the oldest and still comes first;
  // the others follow as 9, then 5.
  helper->addNewMessage(textMessage("five", "30003", 5), "");
  helper->addNewMessage(textMessage("one", AppGeneral::MarIMVoipNum(), 1), "");
  helper->addNewMessage(textMessage("nine", "40004", 9), "");
  EXPECT_EQ(sessionIds(helper->getMyCustomSession()),
            (std::vector<std::string>{AppGeneral::MarIMVoipNum(), "40004", "30003"}));
  // The same order read back from the store.
  helper->openDataBasePath(kAccount);
  EXPECT_EQ(sessionIds(helper->getMyCustomSession()),
            (std::vector<std::string>{AppGeneral::MarIMVoipNum(), "40004", "30003"}));
}

TEST_F(ChatTest, UnreadCountFollowsTheOpenConversation) {
  helper->addNewMessage(textMessage("a", kPeer, 1000), "");
  // The second argument is the conversation that is open. With 30003 open, a message for kPeer
  // still counts as unread, which makes 2.
  helper->addNewMessage(textMessage("b", kPeer, 1001), "30003");
  EXPECT_EQ(helper->sessionDic().at(kPeer)->unreadCount(), 2);
  // With kPeer itself open the count drops to 0, so the two earlier messages are taken as read
  // along with this one.
  helper->addNewMessage(textMessage("c", kPeer, 1002), kPeer);
  EXPECT_EQ(helper->sessionDic().at(kPeer)->unreadCount(), 0);
  helper->addNewMessage(textMessage("d", kPeer, 1003), "");
  // One unread message is waiting here. The 0 read after the reopening shows that the mark reached
  // the database and not just the list in memory.
  helper->markMessagesAsReadOfSession(kPeer);
  helper->openDataBasePath(kAccount);
  helper->getMyCustomSession();
  EXPECT_EQ(helper->sessionDic().at(kPeer)->unreadCount(), 0);
}

TEST_F(ChatTest, TimesOfAConversationNeverGoBack) {
  helper->addNewMessage(textMessage("new", kPeer, 5000), "");
  auto older = textMessage("old", kPeer, 4000);
  // 4000 lies before the newest time, 5000, so the message is moved to 5000 + 1. The caller's own
  // object is changed, not just the stored row.
  helper->addNewMessage(older, "");
  EXPECT_EQ(older->timestamp(), "5001");
  // A time equal to the newest one is allowed: 5001 stays 5001 and is not pushed on to 5002.
  auto same = textMessage("same", kPeer, 5001);
  helper->addNewMessage(same, "");
  EXPECT_EQ(same->timestamp(), "5001");
  const auto stored = helper->getLatestHundredMessageOfSessionId(kPeer, 15);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[1]->timestamp(), "5001");
  // Two messages now share the time 5001, and the one added last supplies the summary.
  EXPECT_EQ(helper->sessionDic().at(kPeer)->text(), "same");
}

TEST_F(ChatTest, SummaryNamesTheBodyKind) {
  struct Case {
    std::shared_ptr<QVMessageBody> body;
    std::string summary;
  };
  // A call record is summed up by its own text, while the other bodies in the table give a fixed
  // label.
  auto call = foundation::make<QVCallMessageBody>();
  call->initWithCallText("通话时长 00:10");
  const Case cases[] = {
      {foundation::make<QVVoiceMessageBody>(), "[语音]"}, {foundation::make<QVVideoMessageBody>(), "[视频]"},
      {foundation::make<QVImageMessageBody>(), "[图片]"}, {foundation::make<QVFileMessageBody>(), "[文件]"},
      {call, "通话时长 00:10"},                            {nullptr, "[文件]"},
  };
  for (const auto& c : cases) {
    auto message = textMessage("x");
    // Replaces the text body that textMessage() made. A null body is accepted and gets the same
    // label as a file.
    message->setMessageBody(c.body);
    EXPECT_EQ(helper->messageConvertToSession(*message)->text(), c.summary);
  }
}

TEST_F(ChatTest, DeletingTheOnlyMessageRemovesTheConversation) {
  auto only = textMessage("only");
  helper->addNewMessage(only, "");
  h.notifications().clear();
  // The second argument is the message that becomes the newest after the deletion. Null means that
  // none is left, so the conversation leaves the list as well.
  helper->deleteMessage(only, nullptr);
  EXPECT_FALSE(helper->sessionDic().contains(kPeer));
  EXPECT_EQ(h.notifications().count(kNotificationMainViewDidAppear), 1u);
  EXPECT_TRUE(helper->getAllMessagesOfSessionId(kPeer).empty());
  // Reopening shows that the entry is gone from the database too and does not come back with the
  // next load.
  helper->openDataBasePath(kAccount);
  EXPECT_TRUE(helper->getMyCustomSession().empty());
}

TEST_F(ChatTest, DeletingTheNewestMessageFallsBackToThePreviousOne) {
  auto first = textMessage("first", kPeer, 1000);
  auto second = textMessage("second", kPeer, 2000);
  helper->addNewMessage(first, "");
  helper->addNewMessage(second, "");
  // The caller names the message to fall back to: the entry takes both its text and its time,
  // 1000, from first.
  helper->deleteMessage(second, first);
  const auto& session = helper->sessionDic().at(kPeer);
  EXPECT_EQ(session->text(), "first");
  EXPECT_EQ(session->dateTime(), 1000);
  ASSERT_EQ(helper->getAllMessagesOfSessionId(kPeer).size(), 1u);
}

TEST_F(ChatTest, ClearingHistoryKeepsTheListEntry) {
  helper->addNewMessage(textMessage("a", kPeer, 1000), "");
  helper->addNewMessage(textMessage("b", kPeer, 1001), "");
  h.notifications().clear();
  // The rows and the summary text go, but the entry keeps the time 1001, by which the list is
  // sorted, and its unread count of 2.
  helper->deleteAllMessageSaveSessionOfSession(kPeer);
  const auto& session = helper->sessionDic().at(kPeer);
  EXPECT_EQ(session->text(), "");
  EXPECT_EQ(session->type(), 1);
  EXPECT_EQ(session->dateTime(), 1001);
  EXPECT_EQ(session->unreadCount(), 2);
  EXPECT_TRUE(helper->getAllMessagesOfSessionId(kPeer).empty());
  ASSERT_NE(h.notifications().last(kNotificationDeleteLocalSessionMessage), nullptr);
  EXPECT_EQ(h.notifications().last(kNotificationDeleteLocalSessionMessage)->object, kPeer);

  // The full deletion takes the entry as well. It posts the notification again although the rows
  // were already gone, hence the count of 2.
  helper->deleteAllMessageOfSession(kPeer);
  EXPECT_FALSE(helper->sessionDic().contains(kPeer));
  EXPECT_EQ(h.notifications().count(kNotificationDeleteLocalSessionMessage), 2u);
}

TEST_F(ChatTest, ResentMessageMovesTheConversationAndTheRow) {
  auto message = textMessage("again", kPeer, 1000, "old");
  helper->addNewMessage(message, kPeer);
  // The message takes its new id first, so the old one has to be passed separately to find the
  // stored row. The time 9000 must reach both the row and the list entry, or the two would
  // disagree after a resend.
  message->setMessageId("new");
  helper->updateMessageId(*message, 9000, "old");
  EXPECT_EQ(helper->sessionDic().at(kPeer)->dateTime(), 9000);
  const auto stored = helper->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->messageId(), "new");
  EXPECT_EQ(stored[0]->timestamp(), "9000");
}

namespace {

// Gives a notice the same group, group name and time whatever its type, so the expected texts
// differ just by type and by the fields a case adds. T must offer these four setters.
template <class T>
std::shared_ptr<T> noticeOf(const std::string& sender = "g1") {
  auto notice = foundation::make<T>();
  notice->setSender(sender);
  notice->setGroupId("g1");
  notice->setGroupName("Hikers");
  notice->setDateCreated("7000");
  return notice;
}

}  // namespace

// A person appears under the nickname where the notice has one and under the number otherwise: the
// join names Ann, the quit names 30003. A confirm value of 2 reads as agreed and 1 as refused.
TEST_F(ChatTest, GroupNoticeSummariesFillTheirFormats) {
  auto invite = noticeOf<QVInviterMsg>();
  invite->setAdmin("30003");
  invite->setNickName("Ann");
  auto propose = noticeOf<QVProposerMsg>();
  propose->setProposer("30003");
  auto join = noticeOf<QVJoinGroupMsg>();
  join->setMember("30003");
  join->setNickName("Ann");
  auto quit = noticeOf<QVQuitGroupMsg>();
  quit->setMember("30003");
  auto removed = noticeOf<QVRemoveMemberMsg>();
  removed->setMember("30003");
  auto repliedInvite = noticeOf<QVReplyInviteGroupMsg>();
  repliedInvite->setMember("30003");
  repliedInvite->setNickName("Ann");
  repliedInvite->setAdmin("40004");
  repliedInvite->setConfirm(2);
  auto repliedJoin = noticeOf<QVReplyJoinGroupMsg>();
  repliedJoin->setMember("30003");
  repliedJoin->setNickName("Ann");
  repliedJoin->setConfirm(2);
  auto modified = noticeOf<QVModifyGroupMsg>();
  modified->setMember("30003");
  auto admin = noticeOf<QVChangeAdminMsg>();
  admin->setNickName("Ann");
  auto discussed = noticeOf<QVDismissGroupMsg>();
  // This flag alone changes the leading word from 群组 to 讨论组.
  discussed->setIsDiscuss(true);
  auto role = noticeOf<QVChangeMemberRoleMsg>();
  auto refused = noticeOf<QVReplyJoinGroupMsg>();
  refused->setMember("30003");
  refused->setConfirm(1);

  const std::pair<std::shared_ptr<QVGroupNoticeMessage>, std::string> cases[] = {
      {noticeOf<QVDismissGroupMsg>(), "群组Hikers被解散"},
      {discussed, "讨论组Hikers被解散"},
      {invite, "\"Ann\"邀请您加入\"Hikers\"群组"},
      {propose, "\"30003\"申请加入群组\"Hikers\""},
      {join, "\"Ann\"加入群组\"Hikers\""},
      {quit, "\"30003\"退出群组\"Hikers\""},
      {removed, "\"30003\"被移除群组\"Hikers\""},
      {repliedInvite, "\"Ann\"同意\"40004\"的邀请加入群组\"Hikers\""},
      {repliedJoin, "Hikers\"同意\"群组\"Ann\"的加入申请"},
      {refused, "Hikers\"拒绝\"群组\"30003\"的加入申请"},
      {modified, "\"30003\"修改群组\"Hikers\"信息:"},
      {admin, "\"Ann\"成为\"Hikers群组的管理员\""},
      {role, "unchanged"},
  };
  for (const auto& [notice, text] : cases) {
    // All cases write to the same list entry, so it is erased to keep the text of one case from
    // reaching the next.
    helper->sessionDic().erase(kGroupNoticeSessionId);
    // A role change has no summary of its own and leaves the text that is there. The entry is
    // filled beforehand so that this can be told from an empty text; type and time are still
    // updated.
    if (text == "unchanged") {
      auto session = foundation::make<QVSession>();
      session->setText("unchanged");
      helper->sessionDic()[kGroupNoticeSessionId] = session;
    }
    const auto session = helper->noticeConvertToSession(*notice);
    EXPECT_EQ(session->text(), text) << notice->messageType();
    EXPECT_EQ(session->type(), kQVSessionTypeGroupNotice);
    EXPECT_EQ(session->dateTime(), 7000);
  }
}

TEST_F(ChatTest, StoredGroupNameWinsOverTheCarriedOne) {
  auto group = foundation::make<QVGroup>();
  group->setGroupId("g1");
  group->setName("Stored");
  db->addGroupID(*group);
  // The order is stored name, carried name, id. g1 has a stored row, so Carried is ignored; g2 has
  // none and takes Carried or, when that is empty, its own id.
  EXPECT_EQ(helper->getGroupName("g1", "Carried"), "Stored");
  EXPECT_EQ(helper->getGroupName("g2", "Carried"), "Carried");
  EXPECT_EQ(helper->getGroupName("g2", ""), "g2");
  EXPECT_EQ(helper->getMemberName("30003", std::string("Ann")), "Ann");
  EXPECT_EQ(helper->getMemberName("30003", std::nullopt), "30003");
}

TEST_F(ChatTest, GroupNoticeSessionCountsUnreadNoticesAcrossReopen) {
  helper->addNewGroupMessage(noticeOf<QVJoinGroupMsg>());
  auto second = noticeOf<QVQuitGroupMsg>("g2");
  // noticeOf() fills in g1 whatever the sender, so the group id has to be set again for a notice
  // from a second group.
  second->setGroupId("g2");
  helper->addNewGroupMessage(second);
  EXPECT_EQ(helper->sessionDic().at(kGroupNoticeSessionId)->unreadCount(), 2);
  helper->openDataBasePath(kAccount);
  // Read straight after the reopening, without getMyCustomSession(): the entry is already in the
  // list, and its count agrees with the unread notices in the database.
  EXPECT_EQ(helper->sessionDic().at(kGroupNoticeSessionId)->unreadCount(), db->getUnreadGroupMessageCount());
  EXPECT_EQ(db->getUnreadGroupMessageCount(), 2);
  helper->clearGroupMessageTable();
  EXPECT_FALSE(helper->sessionDic().contains(kGroupNoticeSessionId));
}
