// One app instance over the loopback services with the real file client: a received attachment
// is fetched under a name of its own, and a failed text is sent again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/chat/cells/ChatViewCell.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/shell/models/UserModel.h"
#include "platform/foundation/files.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/services/remote_config.h"
#include "platform/ui/navigation_controller.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/http/FileClient.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"
#include "tests/app/two_apps_fixture.h"
#include "tests/servicecore/loopback/LoopbackFileServer.h"

namespace {

constexpr uint32_t kLoopbackVoiceType = 2;

class ChatOneApp : public DeviceTest {
 protected:
  ChatOneApp() {
    fileClientFactory_ = FileClient::create;
    fileServerPort_ = files_.port();
  }

  void SetUp() override {
    DeviceTest::SetUp();
    facade().setPrivateCloudCompanyId(LoopbackFileServer::kCompanyId, LoopbackFileServer::kCompanyPassword);
    foundation::Value details = foundation::Value::object();
    details["appKey"] = kAppId;
    details["appToken"] = kToken;
    services::RemoteConfig::shared().set(kIMDetailsParameter, foundation::json::compact(details));
    UserModel::sharedInstance()->setUserID(kAccount);
    facade().setDelegate(DeviceDelegateHelper::sharedInstance());
    DemoGlobalClass::logIn();
    ASSERT_TRUE(driveUntil(h(), [] { return DemoGlobalClass::sharedInstance()->userName() == kAccount; }, 20));
  }

  std::string url(const std::string& name) const {
    return "http://127.0.0.1:" + std::to_string(files_.port()) + "/files/" + name;
  }

  LoopbackFileServer files_;
};

TEST_F(ChatOneApp, ReceivedVoiceIsFetchedIntoItsOwnFile) {
  files_.putFile("/files/clip.amr", "#!AMR\nvoice-one");
  files_.putFile("/files/other/clip.amr", "#!AMR\nvoice-two");
  comm_->deliverMedia(kPeer, kAccount, kLoopbackVoiceType, url("clip.amr"), "clip.amr");
  comm_->deliverMedia(kPeer, kAccount, kLoopbackVoiceType, url("other/clip.amr"), "clip.amr");
  const auto& center = h().notifications();
  ASSERT_TRUE(driveUntil(h(), [&] { return center.count(kNotificationDownloadMessageCompletion) >= 2; }, 30));

  // The page reader is the one that reads the download state back.
  const auto stored = DeviceDBHelper::sharedInstance()->getLatestHundredMessageOfSessionId(kPeer, 15);
  ASSERT_EQ(stored.size(), 2u);
  std::string paths[2];
  for (int i = 0; i < 2; ++i) {
    const auto& voice = dynamic_cast<const QVVoiceMessageBody&>(*stored[i]->messageBody());
    EXPECT_EQ(voice.mediaDownloadStatus(), kQVDownloadDone);
    paths[i] = voice.localPath();
    EXPECT_EQ(paths[i], DeviceChatHelper::mediaLocalPath(stored[i]->messageId(), "clip.amr"));
  }
  EXPECT_NE(paths[0], paths[1]) << "the same name does not overwrite the other message's file";
  EXPECT_EQ(foundation::files::read(paths[0]), "#!AMR\nvoice-one");
  EXPECT_EQ(foundation::files::read(paths[1]), "#!AMR\nvoice-two");
}

TEST_F(ChatOneApp, FailedTextIsSentAgain) {
  const auto& center = h().notifications();
  const std::size_t before = center.entries().size();
  comm_->holdSendAnswers(true);
  const auto message = DeviceChatHelper::sharedInstance()->sendTextMessage("once more", kPeer, "");
  // Unanswered, it fails at the core's response time-out: the clock passes that time-out once the
  // service holds the message, so that it counts from the sending.
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->mailbox(kPeer).size() == 1; }, 30));
  h().advance(QVserviceManage::kResponseTimeOutSeconds + 2);
  ASSERT_TRUE(h().pumpUntil([&] { return center.count(kNotificationSendMessageCompletion) > 0; }, 30));
  ASSERT_EQ(message->messageState(), kQVMessageStateFailed);
  const std::string firstId = message->messageId();
  // A failed text logs the app in again; the resend waits until that login has been answered
  // (a send while the login runs would be refused).
  ASSERT_TRUE(h().pumpUntil(
      [&] {
        const auto& entries = center.entries();
        return std::any_of(entries.begin() + static_cast<std::ptrdiff_t>(before), entries.end(), [](const auto& entry) {
          return entry.name == kNotificationConnected && chatErrorOf(entry.object).errorCode() == 200;
        });
      },
      30));

  comm_->holdSendAnswers(false);
  h().advance(5);
  DeviceChatHelper::sharedInstance()->resendMessage(message);
  // The answer comes at once: the clock stands still, so that no time-out of the core can
  // overtake an answer that a loaded machine is slow to deliver.
  ASSERT_TRUE(h().pumpUntil([&] { return center.count(kNotificationSendMessageCompletion) > 1; }, 30));
  EXPECT_EQ(message->messageState(), kQVMessageStateSent);
  const auto stored = DeviceDBHelper::sharedInstance()->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(stored.size(), 1u) << "the same row";
  EXPECT_NE(stored[0]->messageId(), firstId);
  EXPECT_EQ(stored[0]->messageId(), message->messageId());
  EXPECT_EQ(stored[0]->messageState(), kQVMessageStateSent);
}

// A text the server takes while its answer is held past the core's time-out: failed at the
// time-out, on the screen too; once the server's answer comes it shows sent, in the store (what a
// restart shows) and on the open chat screen.
TEST_F(ChatOneApp, ATextAnsweredAfterItsTimeOutShowsSent) {
  const auto& center = h().notifications();
  const std::size_t connects = center.count(kNotificationConnected);
  auto screen = foundation::make<ChatViewController>();
  screen->initWithSessionId(kPeer, "", "bob", 2);
  h().showInNavigation(screen);
  // The screen logs in as it opens: the text goes once that login is answered.
  ASSERT_TRUE(pumpUntilLoggedInAgain(h(), connects));
  comm_->holdSendAnswers(true);
  h().type(screen->inputTextView()->internalTextView(), "晚安\n");
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->mailbox(kPeer).size() == 1; }, 30)) << "the server took it";

  const auto store = DeviceDBHelper::sharedInstance();
  const auto storedState = [&]() -> std::optional<int64_t> {
    const auto stored = store->getAllMessagesOfSessionId(kPeer);
    if (stored.size() != 1) return std::nullopt;
    return stored[0]->messageState();
  };
  const auto retryShown = [&] {
    screen->tableView()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<ChatViewCell>(screen->tableView()->cellForRow({0, 0}));
    return cell && !cell->retryBtn()->isHidden();
  };
  h().advance(QVserviceManage::kResponseTimeOutSeconds + 2);
  ASSERT_TRUE(h().pumpUntil([&] { return storedState() == kQVMessageStateFailed; }, 30));
  ASSERT_EQ(screen->messageArray().size(), 1u);
  EXPECT_EQ(screen->messageArray()[0]->messageState(), kQVMessageStateFailed);
  EXPECT_TRUE(retryShown());

  comm_->answerHeldSends();
  ASSERT_TRUE(h().pumpUntil([&] { return storedState() == kQVMessageStateSent; }, 30))
      << "the server's late answer did not mark it sent";
  h().runUntilIdle();
  EXPECT_EQ(screen->messageArray()[0]->messageState(), kQVMessageStateSent);
  EXPECT_FALSE(retryShown());
  EXPECT_EQ(comm_->mailbox(kPeer).size(), 1u);
}

}  // namespace
