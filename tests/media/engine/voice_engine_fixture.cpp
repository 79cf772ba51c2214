#include "voice_engine_fixture.h"


#include <chrono>
#include <thread>

namespace {

// The device an engine owns, forwarding to one the test keeps reading.
class SharedDevice final : public mediaengine::AudioDeviceModule {
 public:
  explicit SharedDevice(std::shared_ptr<mediaengine::FileAudioDevice> device)
      : device_(std::move(device)) {}
  int init() override { return device_->init(); }
  void terminate() override { device_->terminate(); }
  int startRecording() override { return device_->startRecording(); }
  void stopRecording() override { device_->stopRecording(); }
  bool recordingInitialized() const override { return device_->recordingInitialized(); }
  void record(int16_t* block) override { device_->record(block); }
  void play(const int16_t* block) override { device_->play(block); }

 private:
  std::shared_ptr<mediaengine::FileAudioDevice> device_;
};

}  // namespace

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void VoiceLoopbackTest::SetUp() {
  deviceA_ = mediaengine::FileAudioDevice::voice();
  deviceB_ = std::make_shared<mediaengine::FileAudioDevice>();
}

void VoiceLoopbackTest::TearDown() {
  engineA_.reset();
  engineB_.reset();
  mediaengine::setEnvironment({});
}

void VoiceLoopbackTest::impairSentPackets(mediaengine::PacketImpairment impairment) {
  impairment_ = std::move(impairment);
}

void VoiceLoopbackTest::connect(const mediaengine::CodecInst& codec) {
  auto makeEngine = [this](std::shared_ptr<mediaengine::FileAudioDevice> device,
                           mediaengine::PacketImpairment impairment) {
    mediaengine::Environment environment;
    environment.bindAddress = "127.0.0.1";
    environment.audioDevice = [device] { return std::make_unique<SharedDevice>(device); };
    environment.impairment = std::move(impairment);
    mediaengine::setEnvironment(environment);
    auto engine = std::make_unique<mediaengine::VoiceEngineImpl>();
    EXPECT_EQ(engine->Init(), 0);
    return engine;
  };
  engineA_ = makeEngine(deviceA_, impairment_);
  engineB_ = makeEngine(deviceB_, nullptr);
  channelA_ = engineA_->CreateChannel();
  channelB_ = engineB_->CreateChannel();
  ASSERT_GE(channelA_, 0);
  ASSERT_GE(channelB_, 0);
  portA_ = freeEvenPortPair();
  portB_ = freeEvenPortPair();
  ASSERT_NE(portA_, portB_);
  ASSERT_EQ(engineA_->SetLocalReceiver(channelA_, portA_, portA_ + 1, nullptr, nullptr), 0);
  ASSERT_EQ(engineB_->SetLocalReceiver(channelB_, portB_, portB_ + 1, nullptr, nullptr), 0);
  ASSERT_EQ(engineA_->SetSendDestination(channelA_, portB_, "127.0.0.1", 0, portB_ + 1), 0);
  ASSERT_EQ(engineB_->SetSendDestination(channelB_, portA_, "127.0.0.1", 0, portA_ + 1), 0);
  ASSERT_EQ(engineA_->SetSendCodec(channelA_, codec), 0);
  ASSERT_EQ(engineB_->SetSendCodec(channelB_, codec), 0);
  ASSERT_EQ(engineB_->SetRecPayloadType(channelB_, codec), 0);
}

void VoiceLoopbackTest::startCall() {
  ASSERT_EQ(engineB_->StartReceive(channelB_), 0);
  ASSERT_EQ(engineB_->StartPlayout(channelB_), 0);
  ASSERT_EQ(engineA_->StartReceive(channelA_), 0);
  ASSERT_EQ(engineA_->StartSend(channelA_), 0);
}

void VoiceLoopbackTest::runFor(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}
