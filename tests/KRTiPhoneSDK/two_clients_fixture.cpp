#include "tests/KRTiPhoneSDK/two_clients_fixture.h"

#include <cstdint>
#include <utility>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVLoginInfo.h"
#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/voice/voice_engine_impl.h"
#include "platform/foundation/format.h"
#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/fakes/fake_services.h"

std::string twoClientsText(int n) { return foundation::format("m%04d", n); }

void TwoClientsTest::TearDown() {
  peer_.stop();
  DeviceTest::TearDown();
  if (realCalls_) {
    mediaengine::setEngineFactory({});
    mediaengine::setEnvironment({});
  }
}

void TwoClientsTest::useRealCalls(mediaengine::Environment environment, std::function<mediaengine::VideoEngine*()> video) {
  qvcore_set_services({
      QVCallStateMachine::create,
      [](QVCore& core) -> std::unique_ptr<QVFileClient> { return std::make_unique<FakeFileClient>(core); },
  });
  environment.bindAddress = "127.0.0.1";
  mediaengine::setEnvironment(std::move(environment));
  mediaengine::setEngineFactory({mediaengine::createVoiceEngine, std::move(video)});
  realCalls_ = true;
}

void TwoClientsTest::useRealVoiceCalls() {
  mediaengine::Environment environment;
  environment.audioDevice = [] { return std::make_unique<mediaengine::FileAudioDevice>(); };
  useRealCalls(std::move(environment));
}

void TwoClientsTest::logInAs(const char* account, const char* token, const std::shared_ptr<QVDeviceDelegate>& delegate) {
  auto login = foundation::make<QVLoginInfo>();
  login->setUsername(account);
  login->setAppKey(kAppId);
  login->setAppToken(token);
  int64_t loggedIn = 0;
  if (delegate) facade().setDelegate(delegate);
  facade().login(login, [&loggedIn](const QVError& error) { loggedIn = error.errorCode(); });
  ASSERT_TRUE(drive([&] { return loggedIn != 0; }, 20));
  ASSERT_EQ(loggedIn, 200);
}
