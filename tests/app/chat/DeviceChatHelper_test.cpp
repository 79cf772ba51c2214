/*
 * Follows outgoing messages through DeviceChatHelper, from the send call to the stored row, the
 * completion notification, the sound and, for a failed text, a new login. With no configuration a
 * real send fails, so its row goes from sending to failed once settle() has run, while a virtual
 * message is stored as sent straight away. A resend works on the same message object and the same
 * row. The last test covers the names and paths given to received media files.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/files.h"
#include "platform/media/system_sound.h"
#include "tests/app/chat/chat_fixture.h"

class SendTest : public ChatTest {
 protected:
  void SetUp() override {
    foundation::files::writeAtomic(h.bundleRoot() + "/sendmsgsuc.caf", "caf");
    ChatTest::SetUp();
    sender = DeviceChatHelper::sharedInstance();  // after its sound exists
    // A failed text send logs in again: with this user and no configuration the login is
    // refused at once, which shows as a connect notification.
    UserModel::sharedInstance()->setUserID(kAccount);
  }
  static std::size_t sounds() { return media::SystemSound::playCount("sendmsgsuc.caf"); }
  // The outcome of a send arrives after the call has returned. A check for a failure, or for the
  // absence of a login, means nothing until this has run.
  void settle() {
    h.advance(1);
    h.runUntilIdle();
  }
  std::shared_ptr<DeviceChatHelper> sender;
};

TEST_F(SendTest, VirtualTextIsAnnouncedThenStoredAsSent) {
  // 99 cannot be mistaken for a count taken by the observer, so the later check for 0 also proves
  // that the observer ran.
  std::size_t rowsWhenAnnounced = 99;
  std::shared_ptr<foundation::Object> announcedMessage;
  std::shared_ptr<foundation::Object> announcedSender;
  h.notifications().clear();
  // The observer writes to locals by reference, so it is removed under the same key, this, before
  // they go out of scope.
  foundation::NotificationCenter::defaultCenter().addObserver(this, kNotificationSendMessageCompletion,
                                                              [&](const foundation::Notification& n) {
                                                                rowsWhenAnnounced = helper->getAllMessagesOfSessionId(kPeer).size();
                                                                announcedMessage = n.userObject(kChatMessageKey);
                                                                announcedSender = n.sender;
                                                              });
  const auto message = sender->sendVirtualTextMessage("\uE415 hidden", kPeer, "data");
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(rowsWhenAnnounced, 0u) << "announced before it is stored";
  const auto stored = helper->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->messageState(), kQVMessageStateSent);
  // A virtual message has no id. Rows must therefore not be matched by an empty id, or the second
  // virtual message sent below would replace the first.
  EXPECT_EQ(stored[0]->messageId(), "");
  EXPECT_EQ(static_cast<const QVTextMessageBody&>(*stored[0]->messageBody()).text(), "\U0001F604 hidden");
  EXPECT_EQ(chatErrorOf(foundation::get(h.notifications().last(kNotificationSendMessageCompletion)->userInfo,
                                        kChatErrorKey)).errorCode(), 200);
  EXPECT_EQ(announcedMessage, message) << "the message itself, under its key";
  EXPECT_EQ(announcedSender, nullptr);
  EXPECT_EQ(sounds(), 1u);
  // Several virtual messages live side by side.
  sender->sendVirtualTextMessage("again", kPeer, "data");
  EXPECT_EQ(helper->getAllMessagesOfSessionId(kPeer).size(), 2u);
  EXPECT_EQ(helper->sessionDic().at(kPeer)->unreadCount(), 0);
}

TEST_F(SendTest, FailedTextIsStoredFailedAndLogsInAgain) {
  std::shared_ptr<foundation::Object> announcedMessage;
  auto observation = foundation::NotificationCenter::defaultCenter().observe(
      kNotificationSendMessageCompletion,
      [&](const foundation::Notification& n) { announcedMessage = n.userObject(kChatMessageKey); });
  const auto message = sender->sendTextMessage("hello", kPeer, "head" + std::string(kChatFieldSeparator) + "Ann");
  EXPECT_EQ(message->messageState(), kQVMessageStateSending);
  // The row exists before the outcome is known, the reverse of the virtual text, which is
  // announced first. After settle() the same row reads failed.
  ASSERT_EQ(helper->getAllMessagesOfSessionId(kPeer).size(), 1u);
  settle();
  const auto stored = helper->getAllMessagesOfSessionId(kPeer);
  EXPECT_EQ(stored[0]->messageState(), kQVMessageStateFailed);
  const auto* done = h.notifications().last(kNotificationSendMessageCompletion);
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(chatErrorOf(foundation::get(done->userInfo, kChatErrorKey)).errorCode(), 170003);
  // The notification carries the very object that sendTextMessage() returned, so an observer can
  // match it by pointer.
  EXPECT_EQ(announcedMessage, message);
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 1u) << "a new login";
  EXPECT_EQ(sounds(), 0u);
  EXPECT_FALSE(h.alertShowing());
}

TEST_F(SendTest, DeskAndMediaFailuresDoNotLogInAgain) {
  // Each send differs from the failed text above in what matters: this one goes to the desk, the
  // next is a voice message to an ordinary peer. Both report completion, and neither starts a
  // login.
  sender->sendTextMessage("help", kCustomerServiceAccount, "");
  auto voice = foundation::make<QVVoiceMessageBody>();
  voice->initWithFile(foundation::files::cachesDir() + "/v.amr", "v.amr");
  sender->sendMediaMessage(voice, kPeer, "");
  settle();
  EXPECT_EQ(h.notifications().count(kNotificationSendMessageCompletion), 2u);
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 0u);
  EXPECT_EQ(helper->getAllMessagesOfSessionId(kCustomerServiceAccount)[0]->messageState(), kQVMessageStateFailed);
}

TEST_F(SendTest, ResendKeepsTheRowWithANewIdAndTime) {
  const auto message = sender->sendTextMessage("retry", kPeer, "");
  settle();
  const std::string firstId = message->messageId();
  // Moves the clock so that the resend has a later time to take.
  h.advance(10);
  message->setMessageBody([] {
    auto body = foundation::make<QVTextMessageBody>();
    body->initWithText("retry \uE415");
    return body;
  }());
  sender->resendMessage(message);
  const auto stored = helper->getAllMessagesOfSessionId(kPeer);
  // The id has changed and there is still one row: the old row was given the new id, not joined by
  // a second row.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NE(stored[0]->messageId(), firstId);
  EXPECT_EQ(stored[0]->messageId(), message->messageId());
  EXPECT_EQ(stored[0]->timestamp(), message->timestamp());
  EXPECT_EQ(static_cast<const QVTextMessageBody&>(*message->messageBody()).text(), "retry \U0001F604");
  settle();
  EXPECT_EQ(h.notifications().count(kNotificationConnected), 1u) << "only the first send logs in again";
}

// What goes to an ordinary account carries a tag of its own after the sender's head image,
// nickname and sex, so that the receiver keeps one copy of a resend the server had taken; a
// resend keeps it. The desk's messages and a read-once picture's marker go as given.
TEST_F(SendTest, TextsAndMediaToAPersonCarryATagTheirResendKeeps) {
  // Three fields joined by two separators. A tag, where one is added, comes after a third
  // separator.
  const std::string userData = "head" + std::string(kChatFieldSeparator) + "Ann" + kChatFieldSeparator + "1";
  const auto picture = [] {
    auto body = foundation::make<QVImageMessageBody>();
    body->initWithFile(foundation::files::cachesDir() + "/p.jpg", "p.jpg");
    return body;
  };
  // The sends take place while this table is built, in the order of its rows, so a single settle()
  // covers the outcome of all of them.
  const struct {
    const char* name;
    std::shared_ptr<QVMessage> message;
    bool tagged;
  } cases[] = {
      {"a text", sender->sendTextMessage("hi", kPeer, userData), true},
      {"a picture", sender->sendMediaMessage(picture(), kPeer, userData), true},
      {"a read-once picture", sender->sendMediaMessage(picture(), kPeer, kChatReadOnceUserData), false},
      {"a picture to the desk", sender->sendMediaMessage(picture(), kCustomerServiceAccount, userData), false},
  };
  settle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string sent = c.message->userData();
    EXPECT_EQ(chatUserDataHasTag(sent), c.tagged);
    if (c.tagged) {
      // Compares the given data plus one separator with the start of what was sent. substr() stops
      // at the end of the string, so data that came out too short fails the comparison instead of
      // throwing.
      EXPECT_EQ(sent.substr(0, userData.size() + std::string_view(kChatFieldSeparator).size()),
                userData + kChatFieldSeparator);
    }
    // The untagged cases are resent too: the read-once marker and the desk's data must not gain a
    // tag at this point either.
    sender->resendMessage(c.message);
    EXPECT_EQ(c.message->userData(), sent) << "a resend keeps it";
  }
}

TEST_F(SendTest, SoundFollowsTheSetting) {
  // A virtual text normally plays one sound at once, so the 0 below comes from this setting and
  // not from a failed or pending send.
  DemoGlobalClass::sharedInstance()->setIsMessageSound(false);
  sender->sendVirtualTextMessage("quiet", kPeer, "");
  EXPECT_EQ(sounds(), 0u);
}

TEST(ChatFileNames, ReceivedNamesStayInsideTheCachesFolder) {
  // The query is cut off before the last separator is looked for: with clip.amr?sig=1/2 the other
  // order would give 2. A backslash separates like a slash, a line break is dropped, and a name
  // that is empty or made of dots alone becomes file.
  const std::pair<const char*, const char*> cases[] = {
      {"http://files/a/b/clip.amr", "clip.amr"},
      {"http://files/a/clip.amr?sig=1/2", "clip.amr"},
      {"http://files/a/..", "file"},
      {"http://files/a/.", "file"},
      {"http://files/a/", "file"},
      {"..\\..\\evil.jpg", "evil.jpg"},
      {"", "file"},
      {"x/na\nme", "name"},
  };
  for (const auto& [remote, name] : cases) EXPECT_EQ(chatSafeFileName(remote), name) << remote;
  // The message id goes into the path, so the same clip.amr under 1|1 and 1|2 gives two files and
  // neither download overwrites the other.
  const std::string one = DeviceChatHelper::mediaLocalPath("1|1", "clip.amr");
  const std::string two = DeviceChatHelper::mediaLocalPath("1|2", "clip.amr");
  EXPECT_NE(one, two) << "two messages never share a file";
  EXPECT_TRUE(one.starts_with(foundation::files::cachesDir() + "/"));
  // mediaLocalPath() removes the parent steps from the name itself, so a caller need not reduce it
  // first.
  EXPECT_EQ(DeviceChatHelper::mediaLocalPath("1|1", "../../x").find(".."), std::string::npos);
}
