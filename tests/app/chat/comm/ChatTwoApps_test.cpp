// Two app instances chat through the loopback communication service, each over the real facade
// and core: this process is the sender (alice); the receiver (bob) is this test binary again in
// a child process, running only the receiving side below, pointed at this process's service.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/media/system_sound.h"
#include "servicecore/source/QVserviceManage.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"
#include "tests/app/two_apps_fixture.h"

namespace {

constexpr const char* kChatPeerFilter = "--gtest_filter=ChatPeerApp.ReceivesStoresAndDeletes";
constexpr const char* kChatReplyFilter = "--gtest_filter=ChatPeerApp.RepliesToTheFirstText";
constexpr const char* kChatReply = "pong";
// The receiving app killed and started again: its sandbox, kept across both runs, and which run.
constexpr const char* kCrashPeerFilter = "--gtest_filter=ChatPeerApp.ReceivesAcrossAKill";
constexpr const char* kCrashSandboxVariable = "VELQO_CRASH_SANDBOX";
constexpr const char* kCrashRunVariable = "VELQO_CRASH_RUN";
constexpr const char* kCrashRunKilled = "killed";
constexpr int kCrashMessages = 12;
constexpr int kCrashKillAt = 5;
// One line per message the app announced, in the order announced, over both runs.
constexpr const char* kCrashAnnouncedFile = "announced";

std::string crashText(int n) { return foundation::format("m%02d", n); }
// A text the server takes twice, its first answer held past the time-out and the text resent.
constexpr const char* kResendPeerFilter = "--gtest_filter=ChatPeerApp.KeepsOneCopyOfAResentText";
constexpr const char* kResentText = "晚安";
constexpr const char* kAfterResentText = "明天见";
constexpr const char* kChatGreeting = "你好, it's me \U0001F604";

// One chat app instance: its sounds, its configuration and the shared user with a nickname.
class ChatAppTest : public TwoAppsTest {
 protected:
  void startApp(const std::string& account, const std::string& token) {
    foundation::files::writeAtomic(h().bundleRoot() + "/sendmsgsuc.caf", "caf");
    foundation::files::writeAtomic(h().bundleRoot() + "/receive_msg.caf", "caf");
    setUpApp(account, token);
    UserModel::sharedInstance()->setNicename(account + "-nick");
  }

  // The peer's part up to its login; false when this process is not the peer.
  bool joinAsPeer() {
    if (!joinParentService()) return false;
    startApp(kPeer, "bob-token");
    return true;
  }
};

// The receiving app, bob, in the child process. Skipped when run on its own.
class ChatPeerApp : public ChatAppTest {};

TEST_F(ChatPeerApp, ReceivesStoresAndDeletes) {
  if (!joinAsPeer()) GTEST_SKIP() << "the receiving side of ChatTwoApps, started by it";
  ASSERT_EQ(logInApp(), 200);
  EXPECT_EQ(DemoGlobalClass::sharedInstance()->userName(), kPeer);
  ASSERT_TRUE(tellParentReady());

  std::shared_ptr<QVMessage> received;
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, kNotificationMessageChanged, [&received](const foundation::Notification& n) {
        received = std::dynamic_pointer_cast<QVMessage>(n.sender);
      });
  ASSERT_TRUE(driveUntil(h(), [&] { return received != nullptr; }, 30));
  foundation::NotificationCenter::defaultCenter().removeObserver(this);

  const auto store = DeviceDBHelper::sharedInstance();
  const auto stored = store->getAllMessagesOfSessionId(kAccount);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->messageState(), kQVMessageStateReceived);
  EXPECT_EQ(static_cast<const QVTextMessageBody&>(*stored[0]->messageBody()).text(), kChatGreeting);
  EXPECT_EQ(splitChatFields(stored[0]->userData()).size(), 4u) << "head image, nickname, sex and the message's tag";
  EXPECT_TRUE(chatUserDataHasTag(stored[0]->userData()));
  EXPECT_EQ(store->sessionDic().at(kAccount)->unreadCount(), 1);
  EXPECT_EQ(media::SystemSound::playCount("receive_msg.caf"), 1u);

  // Deleted on the service, then here.
  int64_t deleted = 0;
  facade().messageManagerImp()->deleteMessage(
      received, [&deleted](const QVError& error, const std::shared_ptr<QVMessage>&) { deleted = error.errorCode(); });
  ASSERT_TRUE(driveUntil(h(), [&] { return deleted != 0; }, 20));
  EXPECT_EQ(deleted, 200);
  store->deleteMessage(stored[0], nullptr);
  EXPECT_TRUE(store->getAllMessagesOfSessionId(kAccount).empty());
}

// The replying app, bob, in the child process: answers the first text with kChatReply.
TEST_F(ChatPeerApp, RepliesToTheFirstText) {
  if (!joinAsPeer()) GTEST_SKIP() << "the replying side of ChatTwoApps, started by it";
  ASSERT_EQ(logInApp(), 200);
  ASSERT_TRUE(tellParentReady());

  std::shared_ptr<QVMessage> received;
  foundation::NotificationCenter::defaultCenter().addObserver(
      this, kNotificationMessageChanged, [&received](const foundation::Notification& n) {
        received = std::dynamic_pointer_cast<QVMessage>(n.sender);
      });
  ASSERT_TRUE(driveUntil(h(), [&] { return received != nullptr; }, 30));
  foundation::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(static_cast<const QVTextMessageBody&>(*received->messageBody()).text(), "ping");
  DeviceChatHelper::sharedInstance()->sendTextMessage(kChatReply, kAccount, UserModel::getUserData());
  const auto& center = h().notifications();
  ASSERT_TRUE(driveUntil(h(), [&] { return center.count(kNotificationSendMessageCompletion) > 0; }, 20));
  EXPECT_EQ(chatErrorOf(foundation::get(center.last(kNotificationSendMessageCompletion)->userInfo, kChatErrorKey))
                .errorCode(),
            200);
}

// The receiving app, bob, in the child process: its first run is killed right after the app
// announced its kCrashKillAt-th message; the run after it must end up with every message.
TEST_F(ChatPeerApp, ReceivesAcrossAKill) {
  const char* sandbox = std::getenv(kCrashSandboxVariable);
  const char* run = std::getenv(kCrashRunVariable);
  if (!sandbox || !run) GTEST_SKIP() << "the receiving side of ChatTwoApps' kill, started by it";
  // Both runs live in the one sandbox, user defaults included.
  foundation::files::setSandboxRoot(sandbox);
  foundation::UserDefaults::standard().reloadForTest();
  ASSERT_TRUE(joinAsPeer());
  const bool killed = std::string(run) == kCrashRunKilled;
  const std::string announced = std::string(sandbox) + "/" + kCrashAnnouncedFile;
  int count = 0;
  // Not keyed to this test: logInApp() removes the test's own observers.
  const auto observation = foundation::NotificationCenter::defaultCenter().observe(
      kNotificationMessageChanged, [&](const foundation::Notification& n) {
        const auto message = std::dynamic_pointer_cast<QVMessage>(n.sender);
        const auto* body = message ? dynamic_cast<const QVTextMessageBody*>(message->messageBody().get()) : nullptr;
        const std::string line = (body ? body->text() : "<not text>") + "\n";
        const int file = ::open(announced.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        const bool written = file >= 0 && ::write(file, line.data(), line.size()) == static_cast<ssize_t>(line.size());
        if (file >= 0) ::close(file);
        ASSERT_TRUE(written);
        if (killed && ++count == kCrashKillAt) ::kill(::getpid(), SIGKILL);
      });
  ASSERT_EQ(logInApp(), 200);
  ASSERT_TRUE(tellParentReady());
  if (killed) {
    driveUntil(h(), [] { return false; }, 60);
    FAIL() << "not killed: the messages never came";
  }
  const auto store = DeviceDBHelper::sharedInstance();
  ASSERT_TRUE(driveUntil(h(), [&] { return store->getAllMessagesOfSessionId(kAccount).size() >= kCrashMessages; }, 60));
  h().runUntilIdle();
  std::vector<std::string> texts;
  for (const auto& message : store->getAllMessagesOfSessionId(kAccount)) {
    texts.push_back(static_cast<const QVTextMessageBody&>(*message->messageBody()).text());
  }
  std::vector<std::string> expected;
  for (int n = 1; n <= kCrashMessages; ++n) expected.push_back(crashText(n));
  EXPECT_EQ(texts, expected) << "each message stored once, in order";
}

// The receiving app, bob, in the child process: the text alice resent after a late answer is
// kept once, and the text after it comes.
TEST_F(ChatPeerApp, KeepsOneCopyOfAResentText) {
  if (!joinAsPeer()) GTEST_SKIP() << "the receiving side of ChatTwoApps' resend, started by it";
  std::vector<std::string> announced;
  const auto observation = foundation::NotificationCenter::defaultCenter().observe(
      kNotificationMessageChanged, [&announced](const foundation::Notification& n) {
        const auto message = std::dynamic_pointer_cast<QVMessage>(n.sender);
        const auto* body = message ? dynamic_cast<const QVTextMessageBody*>(message->messageBody().get()) : nullptr;
        announced.push_back(body ? body->text() : "<not text>");
      });
  ASSERT_EQ(logInApp(), 200);
  ASSERT_TRUE(tellParentReady());
  ASSERT_TRUE(driveUntil(h(), [&] { return !announced.empty() && announced.back() == kAfterResentText; }, 60));
  h().runUntilIdle();
  EXPECT_EQ(announced, (std::vector<std::string>{kResentText, kAfterResentText}));
  std::vector<std::string> texts;
  for (const auto& message : DeviceDBHelper::sharedInstance()->getAllMessagesOfSessionId(kAccount)) {
    texts.push_back(static_cast<const QVTextMessageBody&>(*message->messageBody()).text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{kResentText, kAfterResentText})) << "each stored once";
}

// The sending app, alice, in this process.
class ChatTwoApps : public ChatAppTest {};

TEST_F(ChatTwoApps, TextReachesTheOtherAppAndItsDeleteComesBack) {
  startApp(kAccount, kToken);
  ASSERT_EQ(logInApp(), 200);
  EXPECT_EQ(DemoGlobalClass::sharedInstance()->userName(), kAccount);
  EXPECT_EQ(DemoGlobalClass::sharedInstance()->userPassword(), kAccount);
  ASSERT_TRUE(startPeer(kChatPeerFilter));

  const auto sender = DeviceChatHelper::sharedInstance();
  const std::string userData = UserModel::getUserData();
  // The keyboard's SoftBank smiley goes out as the Unicode one.
  const auto message = sender->sendTextMessage("你好, it's me \uE415", kPeer, userData);
  const auto& center = h().notifications();
  ASSERT_TRUE(driveUntil(h(), [&] { return center.count(kNotificationSendMessageCompletion) > 0; }, 20));
  EXPECT_EQ(chatErrorOf(foundation::get(center.last(kNotificationSendMessageCompletion)->userInfo, kChatErrorKey))
                .errorCode(),
            200);
  const auto stored = DeviceDBHelper::sharedInstance()->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0]->messageState(), kQVMessageStateSent);
  EXPECT_EQ(stored[0]->messageId(), message->messageId());
  EXPECT_EQ(media::SystemSound::playCount("sendmsgsuc.caf"), 1u);

  // A text that is too long: the alert, the row failed, no new login.
  const std::size_t connects = center.count(kNotificationConnected);
  sender->sendTextMessage(std::string(2049, 'x'), kPeer, userData);
  ASSERT_TRUE(driveUntil(h(), [&] { return center.count(kNotificationSendMessageCompletion) > 1; }, 20));
  ASSERT_TRUE(h().alertShowing());
  EXPECT_EQ(h().alert().message(), "发送文本内容超过2048字符");
  EXPECT_EQ(center.count(kNotificationConnected), connects);
  EXPECT_EQ(DeviceDBHelper::sharedInstance()->getAllMessagesOfSessionId(kPeer).back()->messageState(),
            kQVMessageStateFailed);

  EXPECT_EQ(waitForPeer(60), 0) << "the receiving app's checks failed (-1: it did not finish)";
  ASSERT_TRUE(driveUntil(h(), [&] { return center.count(kNotificationReceiveMessageDelete) > 0; }, 20));
  const auto& info = center.last(kNotificationReceiveMessageDelete)->userInfo;
  EXPECT_EQ(foundation::textOf(foundation::get(info, "msgid")), message->messageId());
  EXPECT_EQ(foundation::textOf(foundation::get(info, "sessionid")), kPeer);
}

// The whole chat on the screen: typed and sent, answered by the other app, both rows shown.
TEST_F(ChatTwoApps, ChatScreenSendsAndShowsTheReply) {
  startApp(kAccount, kToken);
  ASSERT_EQ(logInApp(), 200);
  ASSERT_TRUE(startPeer(kChatReplyFilter));

  auto screen = foundation::make<ChatViewController>();
  screen->initWithSessionId(kPeer, "", "bob", 2);
  h().showInNavigation(screen);
  h().runUntilIdle();
  h().type(screen->inputTextView()->internalTextView(), "ping\n");
  EXPECT_EQ(screen->inputTextView()->text(), "") << "Send empties the field";
  ASSERT_TRUE(driveUntil(h(), [&] { return screen->messageArray().size() >= 2; }, 30));
  ASSERT_EQ(screen->messageArray().size(), 2u);
  const auto& mine = *screen->messageArray()[0];
  const auto& theirs = *screen->messageArray()[1];
  EXPECT_EQ(static_cast<const QVTextMessageBody&>(*mine.messageBody()).text(), "ping");
  EXPECT_NE(mine.messageState(), kQVMessageStateReceived);
  EXPECT_EQ(static_cast<const QVTextMessageBody&>(*theirs.messageBody()).text(), kChatReply);
  EXPECT_EQ(theirs.messageState(), kQVMessageStateReceived);
  ASSERT_TRUE(driveUntil(h(), [&] { return mine.messageState() == kQVMessageStateSent; }, 20))
      << "the send completion reached the listed row";
  EXPECT_EQ(screen->tableView()->numberOfRows(0), 2);

  EXPECT_EQ(waitForPeer(60), 0) << "the replying app's checks failed (-1: it did not finish)";
}

// The receiving app is killed right after the app had a message, and started again: on the
// next start no message is lost and none reaches the app twice, whatever the version writes
// still held at the kill.
TEST_F(ChatTwoApps, AKillRightAfterAMessageLosesNoneAndDeliversNoneTwice) {
  startApp(kAccount, kToken);
  ASSERT_EQ(logInApp(), 200);
  const std::string sandbox = h().sandboxRoot() + "/receiver";
  ASSERT_TRUE(foundation::files::createDirectories(sandbox));
  const std::string sandboxEntry = std::string(kCrashSandboxVariable) + "=" + sandbox;
  ASSERT_TRUE(startPeer(kCrashPeerFilter, {sandboxEntry, std::string(kCrashRunVariable) + "=" + kCrashRunKilled}));

  const auto sender = DeviceChatHelper::sharedInstance();
  const auto& center = h().notifications();
  for (int n = 1; n <= kCrashMessages; ++n) {
    sender->sendTextMessage(crashText(n), kPeer, UserModel::getUserData());
    ASSERT_TRUE(driveUntil(h(), [&] { return center.count(kNotificationSendMessageCompletion) >= static_cast<std::size_t>(n); }, 20));
  }
  EXPECT_EQ(waitForPeer(60), 128) << "the first run is killed (-1: it did not end)";

  ASSERT_TRUE(startPeer(kCrashPeerFilter, {sandboxEntry, std::string(kCrashRunVariable) + "=again"}));
  EXPECT_EQ(waitForPeer(90), 0) << "the second run's checks failed (-1: it did not finish)";

  std::map<std::string, int> announced;
  const auto lines = foundation::files::read(sandbox + "/" + kCrashAnnouncedFile).value_or("");
  for (const auto& line : foundation::text::split(lines, "\n")) {
    if (!line.empty()) ++announced[line];
  }
  std::map<std::string, int> once;
  for (int n = 1; n <= kCrashMessages; ++n) once[crashText(n)] = 1;
  EXPECT_EQ(announced, once) << "every message announced to the app once, over both runs";
}

// The server takes a text and its answer is held past the time-out: the text shows failed and is
// resent, and the server takes it again. The other app keeps one copy; the held answer, once it
// comes, leaves the text sent.
TEST_F(ChatTwoApps, AResendOfATextTheServerTookLeavesTheOtherAppOneCopy) {
  startApp(kAccount, kToken);
  ASSERT_EQ(logInApp(), 200);
  ASSERT_TRUE(startPeer(kResendPeerFilter));
  const auto sender = DeviceChatHelper::sharedInstance();
  const auto& center = h().notifications();

  comm_->holdSendAnswers(true);
  const std::size_t connects = center.count(kNotificationConnected);
  const auto message = sender->sendTextMessage(kResentText, kPeer, UserModel::getUserData());
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->mailbox(kPeer).size() == 1; }, 30));
  h().advance(QVserviceManage::kResponseTimeOutSeconds + 2);
  ASSERT_TRUE(h().pumpUntil([&] { return message->messageState() == kQVMessageStateFailed; }, 30));
  // The failure logs the app in again; the resend waits for that login's answer.
  ASSERT_TRUE(pumpUntilLoggedInAgain(h(), connects));

  comm_->holdSendAnswers(false);
  sender->resendMessage(message);
  ASSERT_TRUE(h().pumpUntil([&] { return message->messageState() == kQVMessageStateSent; }, 30));
  ASSERT_EQ(comm_->mailbox(kPeer).size(), 2u) << "the server took it twice";
  comm_->answerHeldSends();
  const auto after = sender->sendTextMessage(kAfterResentText, kPeer, UserModel::getUserData());
  ASSERT_TRUE(h().pumpUntil([&] { return after->messageState() == kQVMessageStateSent; }, 30));

  EXPECT_EQ(waitForPeer(60), 0) << "the receiving app's checks failed (-1: it did not finish)";
  h().runUntilIdle();
  EXPECT_EQ(message->messageState(), kQVMessageStateSent);
  const auto stored = DeviceDBHelper::sharedInstance()->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]->messageState(), kQVMessageStateSent);
}

}  // namespace
