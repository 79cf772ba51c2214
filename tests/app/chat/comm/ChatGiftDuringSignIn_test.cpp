// A gift given on the chat screen while the communication sign-in is under way, over the real
// facade and core, the loopback communication service (which holds the sign-in's answer) and the
// loopback application server (which takes the gift's coins). The messages list's login is
// pending when the chat opens, so the core refuses the chat's own login as pending (171143); the
// gift's message must wait for the pending login's answer, not take that refusal for it. It is
// listed as sending meanwhile, and goes with the answer whether or not the chat is still open;
// when the sign-in's link closes as its answer would come, the client signs in again at once and
// the gift goes with that sign-in.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/DeviceDelegateHelper.h"
#include "app/chat/SessionList.h"
#include "app/chat/screen/ChatViewController.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/shell/models/GiftItems.h"
#include "app/shell/models/UserModel.h"
#include "app/shell/views/cells/ChatGiftCell.h"
#include "demo/appserver/LoopbackAppServer.h"
#include "demo/appserver/chat/ChatHandlers.h"
#include "demo/appserver/discovery/DiscoveryHandlers.h"
#include "demo/appserver/discovery/PeopleHandlers.h"
#include "platform/foundation/json.h"
#include "platform/net/curl_transport.h"
#include "platform/services/remote_config.h"
#include "platform/testing/counting_transport.h"
#include "platform/ui/navigation_controller.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

namespace {

constexpr const char* kGiftText = "aliceSPTKEY城堡SPTKEYgift_8SPTKEY1";

struct SignInCase {
  const char* name;
  // Who signs in first: the messages list, whose completion hears the answer; or the core alone,
  // so that no completion is held for it (as when the one held was replaced or released) and the
  // answer reaches the app through the client's delegate.
  bool byMessagesList;
  bool rightToken;           // the app's communication token: the service's own, or a wrong one
  int64_t signInCode;        // the sign-in's answer
  int64_t giftState;         // the gift message's end state
  bool chatLeft = false;         // the chat is left as soon as the gift is given
  bool chatOpenedAgain = false;  // and opened again before the sign-in's answer
  bool linkCloses = false;       // the sign-in's link closes as its answer would come
};

void PrintTo(const SignInCase& c, std::ostream* out) { *out << c.name; }

class ChatGiftDuringSignIn : public DeviceTest, public ::testing::WithParamInterface<SignInCase> {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    appServer_ = demo::LoopbackAppServer::start();
    ASSERT_TRUE(appServer_);
    appServer_->installAsAppServer();
    transport_ = std::make_shared<testkit::CountingTransport>(std::make_shared<net::CurlTransport>());
    net::Transport::install(transport_);
    chatHandlers_ = demo::ChatHandlers::install(*appServer_);
    finding_ = demo::DiscoveryHandlers::install(*appServer_);
    people_ = demo::PeopleHandlers::install(*appServer_);

    foundation::Value details = foundation::Value::object();
    details["appKey"] = kAppId;
    details["appToken"] = GetParam().rightToken ? kToken : "not-alices-token";
    services::RemoteConfig::shared().set(kIMDetailsParameter, foundation::json::compact(details));
    UserModel::sharedInstance()->setUserID(kAccount);
    UserModel::SaveLogIN(true);
    facade().setDelegate(DeviceDelegateHelper::sharedInstance());
  }

  void TearDown() override {
    DeviceTest::TearDown();
    appServer_.reset();
  }

  // Until the application server's answers have run and the main loop is idle; the clock stands.
  void settle() {
    EXPECT_TRUE(h().pumpUntil([&] { return transport_->inFlight() == 0 && h().runUntilIdle() == 0; }, 30))
        << "requests still on their way";
  }

  // Where the first notification of `name` for which `match` holds was posted, if it was.
  std::optional<std::size_t> posted(const std::string& name,
                                    const std::function<bool(const testkit::NotificationLog::Entry&)>& match) {
    const auto& entries = h().notifications().entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].name == name && match(entries[i])) return i;
    }
    return std::nullopt;
  }
  std::optional<std::size_t> connectedWith(int64_t code) {
    return posted(kNotificationConnected,
                  [code](const auto& entry) { return chatErrorOf(entry.object).errorCode() == code; });
  }

  std::size_t giftsPaid() const {
    std::size_t paid = 0;
    for (const auto& request : appServer_->requests()) paid += request.path == demo::PeopleHandlers::kSendGiftPath;
    return paid;
  }

  std::unique_ptr<demo::LoopbackAppServer> appServer_;
  std::shared_ptr<testkit::CountingTransport> transport_;
  std::shared_ptr<demo::ChatHandlers> chatHandlers_;
  std::shared_ptr<demo::DiscoveryHandlers> finding_;
  std::shared_ptr<demo::PeopleHandlers> people_;
};

TEST_P(ChatGiftDuringSignIn, TheGiftsMessageWaitsForTheSignInsAnswerNotForARefusalAsPending) {
  const SignInCase& c = GetParam();
  comm_->holdLoginAnswers(true);
  // The first sign-in reaches the service, which holds its answer.
  if (c.byMessagesList) {
    session_list::logIn();
  } else {
    facade();
    uint32_t clientNo = 0;
    ASSERT_EQ(KRTClient::login(&clientNo, kAccount, kToken, kAppId, 2, "imei-1", 0, 1, 1, nullptr), 0);
  }
  ASSERT_TRUE(h().pumpUntil([&] { return !comm_->logins().empty(); }, 30)) << "no login reached the service";

  auto screen = foundation::make<ChatViewController>();
  screen->initWithSessionId(kPeer, "", "bob", 1);
  const auto stack = h().showInNavigation(foundation::make<ui::ViewController>());
  stack->pushViewController(screen, false);
  settle();
  auto castle = foundation::make<GiftItems>();
  castle->setItemsIdentifier("8");
  castle->setGiftName("城堡");
  castle->setGiftCode("gift_8");
  screen->giveGift(castle, 1);
  settle();
  ASSERT_EQ(giftsPaid(), 1u) << "the gift is paid for first";

  // The chat's own login is refused as pending, half a second later.
  h().advance(1);
  settle();
  ASSERT_TRUE(connectedWith(kErrLoginPending)) << "the chat's login was not refused as pending";
  const auto store = DeviceDBHelper::sharedInstance();
  const auto held = store->getAllMessagesOfSessionId(kPeer);
  ASSERT_EQ(held.size(), 1u) << "the gift's message is not stored while the sign-in is under way";
  EXPECT_EQ(held[0]->messageState(), kQVMessageStateSending);
  EXPECT_TRUE(comm_->mailbox(kPeer).empty()) << "the gift's message went before the sign-in's answer";
  ASSERT_FALSE(screen->messageArray().empty()) << "the chat does not list the gift while the sign-in is under way";
  ASSERT_TRUE(screen->messageArray().back());
  EXPECT_EQ(screen->messageArray().back()->messageId(), held[0]->messageId());
  EXPECT_EQ(screen->messageArray().back()->messageState(), kQVMessageStateSending);
  const auto shownAt = [&] {
    screen->tableView()->layoutIfNeeded();
    const int row = static_cast<int>(screen->messageArray().size()) - 1;
    return std::dynamic_pointer_cast<ChatGiftCell>(screen->tableView()->cellForRow({0, row}));
  };
  ASSERT_TRUE(shownAt()) << "the gift shows as a gift row";
  EXPECT_TRUE(shownAt()->failureMark()->isHidden()) << "the gift waiting for the sign-in shows as failed";

  if (c.chatLeft) {
    stack->popViewController(false);
    const std::weak_ptr<ChatViewController> left = screen;
    screen.reset();
    settle();
    ASSERT_TRUE(left.expired()) << "the chat outlived its leaving";
    if (c.chatOpenedAgain) {
      screen = foundation::make<ChatViewController>();
      screen->initWithSessionId(kPeer, "", "bob", 1);
      stack->pushViewController(screen, false);
      settle();
      ASSERT_FALSE(screen->messageArray().empty()) << "the chat opened again does not list the gift";
      ASSERT_TRUE(screen->messageArray().back());
      EXPECT_EQ(screen->messageArray().back()->messageState(), kQVMessageStateSending);
    }
  }
  const double before = h().now();
  if (c.linkCloses) {
    ASSERT_TRUE(service_->dropLink()) << "no link to close";
  }
  comm_->holdLoginAnswers(false);
  const auto ended = [&] {
    const auto stored = store->getAllMessagesOfSessionId(kPeer);
    if (stored.size() != 1 || stored[0]->messageState() == kQVMessageStateSending) return false;
    return !screen || (screen->messageArray().back() &&
                       screen->messageArray().back()->messageState() == stored[0]->messageState());
  };
  ASSERT_TRUE(driveUntil(h(), ended, 30)) << "the gift's message did not end";
  if (c.linkCloses) {
    EXPECT_LT(h().now() - before, 20) << "the closed link was noticed only at the response time-out";
    // A failed sign-in has the refused gift's send ask for another, as any failed text does.
    const std::size_t logins = comm_->logins().size();
    EXPECT_TRUE(c.giftState == kQVMessageStateSent ? logins == 2 : logins >= 2)
        << logins << " logins reached the service: the client did not sign in again, once, over a new link";
  }

  const auto stored = store->getAllMessagesOfSessionId(kPeer);
  const auto body = std::dynamic_pointer_cast<QVTextMessageBody>(stored[0]->messageBody());
  ASSERT_TRUE(body);
  EXPECT_EQ(body->text(), kGiftText);
  EXPECT_EQ(stored[0]->messageState(), c.giftState);
  const auto signedIn = connectedWith(c.signInCode);
  const auto sent = posted(kNotificationSendMessageCompletion, [](const auto&) { return true; });
  ASSERT_TRUE(signedIn) << "the sign-in's answer was not posted";
  ASSERT_TRUE(sent) << "the gift's message was never handed to the client";
  EXPECT_LT(*signedIn, *sent) << "the gift's message went before the sign-in's answer";
  EXPECT_EQ(comm_->mailbox(kPeer).size(), c.giftState == kQVMessageStateSent ? 1u : 0u);
  EXPECT_EQ(giftsPaid(), 1u) << "the gift was paid for again";

  if (!screen) return;
  ASSERT_TRUE(shownAt()) << "the gift shows as a gift row";
  EXPECT_EQ(shownAt()->failureMark()->isHidden(), c.giftState == kQVMessageStateSent);
}

constexpr int64_t kSent = kQVMessageStateSent;
constexpr int64_t kFailed = kQVMessageStateFailed;

INSTANTIATE_TEST_SUITE_P(
    SignInEnds, ChatGiftDuringSignIn,
    ::testing::Values(
        SignInCase{.name = "Succeeds", .byMessagesList = true, .rightToken = true, .signInCode = 200,
                   .giftState = kSent},
        SignInCase{.name = "Fails", .byMessagesList = true, .rightToken = false, .signInCode = 520005,
                   .giftState = kFailed},
        SignInCase{.name = "SucceedsWithoutACompletion", .byMessagesList = false, .rightToken = true, .signInCode = 200,
                   .giftState = kSent},
        SignInCase{.name = "SucceedsAfterTheChatIsLeft", .byMessagesList = true, .rightToken = true, .signInCode = 200,
                   .giftState = kSent, .chatLeft = true},
        SignInCase{.name = "FailsAfterTheChatIsLeft", .byMessagesList = true, .rightToken = false, .signInCode = 520005,
                   .giftState = kFailed, .chatLeft = true},
        SignInCase{.name = "SucceedsInTheChatOpenedAgain", .byMessagesList = true, .rightToken = true,
                   .signInCode = 200, .giftState = kSent, .chatLeft = true, .chatOpenedAgain = true},
        SignInCase{.name = "SucceedsAgainWhenTheLinkCloses", .byMessagesList = true, .rightToken = true,
                   .signInCode = 200, .giftState = kSent, .linkCloses = true},
        SignInCase{.name = "SucceedsAgainWithoutACompletionWhenTheLinkCloses", .byMessagesList = false,
                   .rightToken = true, .signInCode = 200, .giftState = kSent, .linkCloses = true},
        SignInCase{.name = "SucceedsAgainWhenTheLinkClosesAfterTheChatIsLeft", .byMessagesList = true,
                   .rightToken = true, .signInCode = 200, .giftState = kSent, .chatLeft = true, .linkCloses = true},
        SignInCase{.name = "FailsAgainWhenTheLinkCloses", .byMessagesList = true, .rightToken = false,
                   .signInCode = 520005, .giftState = kFailed, .linkCloses = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
