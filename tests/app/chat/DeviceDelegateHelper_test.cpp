/*
 * Plays the service's callbacks into DeviceDelegateHelper and checks what follows: stored rows,
 * unread counts, notifications, sounds and vibration. Received messages are filtered, compared
 * with those already stored, then kept and announced or dropped. Online messages sound one by one,
 * while offline ones stay silent until the completion call. The callbacks for group notices,
 * deletions, connection state, versions and calls change the store or the shared DemoGlobalClass
 * state, post notifications, or do both.
 */
#include <gtest/gtest.h>

#include <string>

#include "KRTiPhoneSDK/QVGroupNoticeMessage.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "platform/base/date.h"
#include "platform/foundation/files.h"
#include "platform/media/system_sound.h"
#include "tests/app/chat/chat_fixture.h"

class ReceiveTest : public ChatTest {
 protected:
  // The sound file is in place before the receiver is fetched, and the date gives the quiet second
  // after a return from the background a known start.
  void SetUp() override {
    foundation::files::writeAtomic(h.bundleRoot() + "/receive_msg.caf", "caf");
    ChatTest::SetUp();
    receiver = DeviceDelegateHelper::sharedInstance();
    receiver->setPreDate(foundation::Date::now());
  }
  static std::size_t sounds() { return media::SystemSound::playCount("receive_msg.caf"); }
  // Vibration is counted in the same way as a sound but under a path of its own, so a test can
  // expect one without the other.
  static std::size_t vibrations() { return media::SystemSound::playCount(media::SystemSound::kVibratePlayPath); }

  std::shared_ptr<DeviceDelegateHelper> receiver;
};

TEST_F(ReceiveTest, OnlineMessageIsConvertedTimedStoredAndAnnounced) {
  auto message = textMessage("hi \uE415", kPeer, 1000);
  // Moves the clock after the message was made, so that the time of receipt is a new moment.
  h.advance(5);
  receiver->onReceiveMessage(message);
  const auto stored = helper->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(static_cast<const QVTextMessageBody&>(*stored[0]->messageBody()).text(), "hi \U0001F604");
  // The clock counts seconds and message times are in milliseconds, hence the factor 1000. The
  // time 1000 that the message carried is replaced.
  EXPECT_EQ(stored[0]->timestamp(), chatTimeText(static_cast<std::int64_t>(h.now() * 1000))) << "time of receipt";
  EXPECT_EQ(helper->sessionDic().at(kPeer)->unreadCount(), 1);
  EXPECT_EQ(h.notifications().count(kNotificationMessageChanged), 1u);
  EXPECT_EQ(sounds(), 1u);
  EXPECT_EQ(vibrations(), 1u);
}

TEST_F(ReceiveTest, DroppedAndOfflineMessagesFollowTheirRules) {
  // A message without a sender is dropped on both paths. The call record below is dropped online
  // but kept when it arrives offline.
  auto anonymous = textMessage("who");
  anonymous->setFrom("");
  receiver->onReceiveMessage(anonymous);
  auto call = textMessage("call");
  auto record = foundation::make<QVCallMessageBody>();
  record->initWithCallText("通话");
  call->setMessageBody(record);
  receiver->onReceiveMessage(call);
  EXPECT_TRUE(helper->getAllMessagesOfSessionId(kPeer).empty());
  EXPECT_EQ(h.notifications().count(kNotificationMessageChanged), 0u);
  EXPECT_EQ(sounds(), 0u);

  receiver->onReceiveOfflineMessage(call);
  receiver->onReceiveOfflineMessage(anonymous);
  receiver->onReceiveOfflineMessage(textMessage("kept", kPeer, 1234));
  const auto stored = helper->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 2u) << "the call record and the offline text";
  EXPECT_EQ(stored[1]->timestamp(), "1234") << "offline messages keep the service's time";
  // Two rows, two announcements: the message without a sender is not announced either.
  EXPECT_EQ(h.notifications().count(kNotificationMessageChanged), 2u);
  EXPECT_EQ(sounds(), 0u) << "no sound per offline message";
  receiver->onReceiveOfflineCompletion(true);
  h.runUntilIdle();
  EXPECT_EQ(h.notifications().count(kNotificationHistoryMessageCompletion), 1u);
  EXPECT_EQ(sounds(), 1u) << "one sound for the batch";
}

TEST_F(ReceiveTest, AMessageDeliveredAgainIsNeitherStoredNorAnnouncedTwice) {
  // v7 comes four times through three callbacks, online, offline and desk, so each of them has to
  // look for a known id. v8 differs in its id and passes, and the unread count of 2 shows that the
  // repeats were not counted.
  receiver->onReceiveMessage(textMessage("once", kPeer, 1000, "v7"));
  receiver->onReceiveMessage(textMessage("once", kPeer, 1000, "v7"));
  receiver->onReceiveOfflineMessage(textMessage("once", kPeer, 1000, "v7"));
  receiver->onReceiveDeskMessage(textMessage("once", kPeer, 1000, "v7"));
  receiver->onReceiveMessage(textMessage("other", kPeer, 1001, "v8"));
  EXPECT_EQ(helper->getAllMessagesOfSessionId(kPeer).size(), 2u);
  EXPECT_EQ(helper->sessionDic().at(kPeer)->unreadCount(), 2);
  EXPECT_EQ(h.notifications().count(kNotificationMessageChanged), 2u);
  EXPECT_EQ(sounds(), 2u) << "one sound per message stored";
}

// A resend the server took twice comes again under a new id with the same tagged user data: one
// copy is kept. Untagged user data (an older sender's, the same for all its messages) and another
// sender's tag keep every message.
TEST_F(ReceiveTest, AResentCopyOfATaggedMessageIsNotStoredTwice) {
  // The plain data has three fields, and the tag is a fourth one of 32 hexadecimal digits. Four
  // digits in that place do not count as a tag, so both messages stay even though their data is
  // equal. The case with another tag differs in the last digit alone, so the whole tag has to
  // match.
  const std::string plain = "headSPTKEYAnnSPTKEY2";
  const std::string tagged = plain + "SPTKEY0123456789ABCDEF0123456789ABCDEF";
  const struct {
    const char* name;
    std::string firstData;
    std::string secondData;
    std::string secondSender;
    std::size_t kept;
  } cases[] = {
      {"the same tag", tagged, tagged, kPeer, 1},
      {"no tag", plain, plain, kPeer, 2},
      {"a tag too short", plain + "SPTKEY0123", plain + "SPTKEY0123", kPeer, 2},
      {"another tag", tagged, plain + "SPTKEY0123456789ABCDEF0123456789ABCDEE", kPeer, 2},
      {"another sender's", tagged, tagged, "30003", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with an empty conversation. Rows left behind would enter the count, and the
    // ids t|1 and t|2, used again in each case, would be taken for repeats.
    helper->deleteAllMessageOfSession(kPeer);
    h.notifications().clear();
    auto first = textMessage("晚安", kPeer, 1000, "t|1");
    first->setUserData(c.firstData);
    receiver->onReceiveMessage(first);
    // The copy has a new id and a later time, so the check by id lets it pass and the tag has to
    // catch it. It arrives offline after a first message that came online, which shows that the
    // check spans both paths.
    auto second = textMessage("晚安", kPeer, 1060, "t|2");
    second->setUserData(c.secondData);
    second->setFrom(c.secondSender);
    receiver->onReceiveOfflineMessage(second);
    EXPECT_EQ(helper->getAllMessagesOfSessionId(kPeer).size(), c.kept);
    EXPECT_EQ(h.notifications().count(kNotificationMessageChanged), c.kept);
  }
}

TEST_F(ReceiveTest, OpenConversationStaysReadAndSilentButVibrates) {
  // Marks kPeer as the open conversation. Its messages are read at once and make no sound, but
  // vibration follows its own setting: once shaking is off, the second message leaves the count at
  // 1.
  receiver->setSessionId(kPeer);
  receiver->onReceiveMessage(textMessage("open"));
  EXPECT_EQ(helper->sessionDic().at(kPeer)->unreadCount(), 0);
  EXPECT_EQ(sounds(), 0u);
  EXPECT_EQ(vibrations(), 1u);
  DemoGlobalClass::sharedInstance()->setIsMessageShake(false);
  receiver->onReceiveMessage(textMessage("open again", kPeer, 1001));
  EXPECT_EQ(vibrations(), 1u);
}

TEST_F(ReceiveTest, ReturnFromBackgroundHoldsTheSoundBackForASecond) {
  receiver->setIsB2F(true);
  receiver->setPreDate(foundation::Date::now());
  // Counted from the date set above: at 0.5 s the message falls into the quiet second, makes no
  // sound and moves the date to 0.5. At 2.0 s the gap is 1.5 s, so the sound plays and the flag is
  // cleared. Each message of a burst thus prolongs the silence.
  h.advance(0.5);
  receiver->onReceiveMessage(textMessage("burst", kPeer, 1000));
  EXPECT_EQ(sounds(), 0u);
  EXPECT_DOUBLE_EQ(receiver->preDate()->timeIntervalSince1970(), h.now()) << "the quiet moment moves on";
  h.advance(1.5);
  receiver->onReceiveMessage(textMessage("later", kPeer, 1001));
  EXPECT_EQ(sounds(), 1u);
  EXPECT_FALSE(receiver->isB2F());
}

TEST_F(ReceiveTest, GroupWithNoticesOffIsSilent) {
  auto group = foundation::make<QVGroup>();
  group->setGroupId("g1");
  group->setName("Quiet");
  db->addGroupID(*group);
  // Turning notices off for the group stops vibration as well as sound, unlike the open
  // conversation, which still vibrates.
  db->setIsNotice(false, "g1");
  receiver->onReceiveMessage(textMessage("shh", "g1"));
  EXPECT_EQ(sounds(), 0u);
  EXPECT_EQ(vibrations(), 0u);
}

TEST_F(ReceiveTest, DismissedGroupLosesItsMessages) {
  helper->addNewMessage(textMessage("old", "g1"), "");
  auto dismissed = foundation::make<QVDismissGroupMsg>();
  dismissed->setSender("g1");
  dismissed->setGroupId("g1");
  // A member's removal from g2 leaves the messages of that group alone, while the dismissal of g1
  // deletes its messages and its list entry.
  auto otherRemoved = foundation::make<QVRemoveMemberMsg>();
  otherRemoved->setSender("g2");
  otherRemoved->setGroupId("g2");
  otherRemoved->setMember("30003");
  helper->addNewMessage(textMessage("stays", "g2"), "");
  receiver->onReceiveGroupNoticeMessage(otherRemoved);
  EXPECT_EQ(helper->getAllMessagesOfSessionId("g2").size(), 1u);
  receiver->onReceiveGroupNoticeMessage(dismissed);
  EXPECT_TRUE(helper->getAllMessagesOfSessionId("g1").empty());
  EXPECT_FALSE(helper->sessionDic().contains("g1"));
  // Both notices are kept and announced, including the one whose group has just lost its messages.
  EXPECT_EQ(db->getAllGroupMessageCount(), 2);
  EXPECT_EQ(h.notifications().count(kNotificationReceivedGroupNotice), 2u);
}

TEST_F(ReceiveTest, DeleteNoticeDropsTheFileAndNamesTheMessage) {
  auto picture = textMessage("p", kPeer, 1000, "sent-1");
  auto body = foundation::make<QVImageMessageBody>();
  body->initWithFile("/tmp/a.jpg", "a.jpg");
  picture->setMessageBody(body);
  helper->addNewMessage(picture, kPeer);
  auto notice = foundation::make<QVMessageDeleteNotifyMsg>();
  notice->setSender(kPeer);
  notice->setMessageId("sent-1");
  receiver->onReceiveMessageNotify(notice);
  const auto stored = helper->getAllMessagesOfSessionId(kPeer);
  // The row itself stays and just its local path is emptied. The notification then names the
  // message and, as its conversation, the sender of the notice, so that an open screen can find
  // what to update.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(static_cast<const QVFileMessageBody&>(*stored[0]->messageBody()).localPath(), "");
  const auto* deleted = h.notifications().last(kNotificationReceiveMessageDelete);
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(foundation::textOf(foundation::get(deleted->userInfo, "msgid")), "sent-1");
  EXPECT_EQ(foundation::textOf(foundation::get(deleted->userInfo, "sessionid")), kPeer);
}

TEST_F(ReceiveTest, VersionsAndCountsOfTheService) {
  // A count of 0 means there is nothing to fetch: the next call returns -1 and no notification
  // follows. After a count of 3 the same two calls lead to one.
  receiver->onOfflineMessageCount(0);
  EXPECT_EQ(receiver->onGetOfflineMessage(), -1);
  // Pending work runs before the count is read, since a notification still waiting would make the
  // 0 meaningless.
  h.runUntilIdle();
  EXPECT_EQ(h.notifications().count(kNotificationHaveHistoryMessage), 0u);
  receiver->onOfflineMessageCount(3);
  receiver->onGetOfflineMessage();
  h.runUntilIdle();
  EXPECT_EQ(h.notifications().count(kNotificationHaveHistoryMessage), 1u);

  // Version 0 does two things: it sets the flag that data is still needed and posts the request
  // for a name.
  receiver->onServicePersonVersion(0);
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isNeedSetData());
  EXPECT_EQ(h.notifications().count(kNotificationNeedInputName), 1u);

  receiver->onReachbilityChanged(2);
  EXPECT_EQ(DemoGlobalClass::sharedInstance()->netType(), 2);
  // Connecting comes without an error, so the state is reported as an error object with code 100,
  // through the same notification that carries a login's result.
  receiver->onConnectState(kQVConnectStateConnecting, std::nullopt);
  EXPECT_EQ(chatErrorOf(h.notifications().last(kNotificationConnected)->object).errorCode(), 100);
}

TEST(ChatVersions, CompareNumberByNumber) {
  // The first number that differs decides. 5.10.0r against 5.1.8r comes down to 10 against 1 and
  // is newer; 5.1.10 against 5.2 comes down to 1 against 2 and is not, whatever follows. Equal
  // versions, an empty one and one without numbers are not newer.
  EXPECT_TRUE(chatVersionIsNewer("5.2.0r", "5.1.8r"));
  EXPECT_FALSE(chatVersionIsNewer("5.1.8r", "5.1.8r"));
  EXPECT_TRUE(chatVersionIsNewer("5.10.0r", "5.1.8r")) << "not a text comparison";
  EXPECT_FALSE(chatVersionIsNewer("5.1.10", "5.2"));
  EXPECT_FALSE(chatVersionIsNewer("", "5.1.8r"));
  EXPECT_FALSE(chatVersionIsNewer("abc", "5.1.8r"));
}

TEST_F(ReceiveTest, AnsweredCallMarksTheAppBusyAndReachesTheCallScreens) {
  VoIPCall call;
  call.callID = "c1";
  call.callStatus = kVoIPCallAlerting;
  receiver->onCallEvents(call);
  // An alerting call is passed on to the screens but does not yet make the app busy; the answered
  // state does. Both events are posted, hence the count of 2.
  EXPECT_FALSE(DemoGlobalClass::sharedInstance()->isCallBusy());
  call.callStatus = kVoIPCallAnswered;
  receiver->onCallEvents(call);
  EXPECT_TRUE(DemoGlobalClass::sharedInstance()->isCallBusy());
  ASSERT_EQ(h.notifications().count(kNotificationCallEvent), 2u);
  // The call arrives as a keyed value and not as the VoIPCall itself, so its fields are read by
  // name.
  const auto& event = h.notifications().last(kNotificationCallEvent)->object;
  EXPECT_EQ(foundation::textOf(foundation::get(event, "callID")), "c1");
  EXPECT_EQ(foundation::longLongValue(foundation::get(event, "callStatus")), kVoIPCallAnswered);
  // A second call while busy is turned away and rings nowhere (an empty ring tone).
  EXPECT_EQ(receiver->onIncomingCallReceived("c2", "30003", "", "", 0), std::string());
}
