// An app in the background with no call lets its link go: the service pushes it nothing, and
// back in the foreground it fetches what it missed by version. B runs here over the real call
// control and voice engine, whose recording status decides; A sends from a child process (the
// sending side of TwoClients), pointed at this process's loopback service.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/interface/engine_factory.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "platform/foundation/format.h"
#include "platform/net/reachability.h"
#include "platform/ui/application.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/KRTiPhoneSDK/peer_process_fixture.h"
#include "tests/servicecore/fakes/fake_services.h"

namespace {

constexpr int kMissedMessages = 20;
constexpr const char* kBackgroundSenderFilter = "TwoClientsSender.SendsEveryMessageInTurn";

class TwoClientsBackground : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    qvcore_set_services({
        QVCallStateMachine::create,
        [](QVCore& core) -> std::unique_ptr<QVFileClient> { return std::make_unique<FakeFileClient>(core); },
    });
    mediaengine::Environment environment;
    environment.bindAddress = "127.0.0.1";
    environment.audioDevice = [] { return std::make_unique<mediaengine::FileAudioDevice>(); };
    mediaengine::setEnvironment(environment);
    mediaengine::setEngineFactory({mediaengine::createVoiceEngine, nullptr});
  }

  // The sender goes first: after a failed assertion it may still be sending, and the service
  // and core below would wait for it.
  void TearDown() override {
    sender_.stop();
    DeviceTest::TearDown();
    mediaengine::setEngineFactory({});
    mediaengine::setEnvironment({});
  }

  std::vector<std::string> arrivedTexts() const {
    std::vector<std::string> texts;
    for (const auto& message : listener_->arrivals) {
      const auto* body = dynamic_cast<const QVTextMessageBody*>(message->messageBody().get());
      texts.push_back(body ? body->text() : "<not text>");
    }
    return texts;
  }

  std::shared_ptr<MessageListener> listener_ = foundation::make<MessageListener>();
  PeerProcess sender_;
};

TEST_F(TwoClientsBackground, WithoutACallTheLinkGoesAndWhatWasMissedComesByVersion) {
  auto login = foundation::make<QVLoginInfo>();
  login->setUsername(kPeer);
  login->setAppKey(kAppId);
  login->setAppToken("bob-token");
  int64_t loggedIn = 0;
  facade().setDelegate(listener_);
  facade().login(login, [&loggedIn](const QVError& error) { loggedIn = error.errorCode(); });
  ASSERT_TRUE(driveUntil(h(), [&] { return loggedIn != 0; }, 20));
  ASSERT_EQ(loggedIn, 200);
  ASSERT_EQ(service_->counts().linksOpen, 1u);

  // No call: nothing is recorded, so the background lets the link go.
  h().enterBackground();
  EXPECT_TRUE(h().logs().contains("getRecordingStatus=0"));
  ASSERT_TRUE(driveUntil(h(), [&] { return service_->counts().linksOpen == 0; }, 20)) << "the link stayed up";

  ASSERT_TRUE(sender_.start(kBackgroundSenderFilter, {"VELQO_TWO_CLIENTS_PORT=" + std::to_string(service_->port()),
                                             "VELQO_TWO_CLIENTS_COUNT=" + std::to_string(kMissedMessages)}));
  int status = -1;
  ASSERT_TRUE(driveUntil(h(), [&] { return (status = sender_.status()) >= 0; }, 120)) << "the sender did not finish";
  EXPECT_EQ(status, 0);
  ASSERT_EQ(comm_->mailbox(kPeer).size(), static_cast<size_t>(kMissedMessages));
  h().runUntilIdle();
  EXPECT_TRUE(listener_->arrivals.empty()) << "a message was pushed to the app in the background";
  EXPECT_EQ(service_->counts().linksOpen, 0u);

  // Back in the foreground the link returns and the missed versions are fetched.
  net::Reachability::simulateStatus(net::ReachabilityStatus::ViaWiFi);
  ui::Application::shared().enterForeground();
  ASSERT_TRUE(driveUntil(h(), [&] { return listener_->arrivals.size() >= kMissedMessages; }, 60))
      << listener_->arrivals.size() << " of " << kMissedMessages;
  h().runUntilIdle();
  std::vector<std::string> expected;
  for (int n = 1; n <= kMissedMessages; ++n) expected.push_back(foundation::format("m%04d", n));
  EXPECT_EQ(arrivedTexts(), expected);
  EXPECT_EQ(listener_->offline.size(), static_cast<size_t>(kMissedMessages)) << "fetched, not pushed";
}

}  // namespace
