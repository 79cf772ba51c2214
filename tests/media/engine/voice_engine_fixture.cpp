/*
 * Runs two voice engines against each other over loopback and moves them in lockstep on one
 * virtual audio clock. connect() builds both around test-owned devices and hooks that count
 * finished ticks and packets; step() advances the clock and waits until those counters catch up,
 * and runFor() and runUntil() loop over step(). An impairment must be set before connect(), which
 * copies it, and connect() must come before startCall().
 */
#include "voice_engine_fixture.h"


#include <atomic>
#include <chrono>
#include <thread>

namespace {

// How long one 10 ms tick may take both engines in real time before the test gives up.
constexpr auto kStepLimit = std::chrono::seconds(30);

// The device an engine owns, forwarding to one the test keeps reading, and counting the ticks
// the engine has finished (playout is the last thing a tick does).
class SharedDevice final : public mediaengine::AudioDeviceModule {
 public:
  SharedDevice(std::shared_ptr<mediaengine::FileAudioDevice> device, std::atomic<int>& ticks)
      : device_(std::move(device)), ticks_(ticks) {}
  int init() override { return device_->init(); }
  void terminate() override { device_->terminate(); }
  int startRecording() override { return device_->startRecording(); }
  void stopRecording() override { device_->stopRecording(); }
  bool recordingInitialized() const override { return device_->recordingInitialized(); }
  void record(int16_t* block) override { device_->record(block); }
  // The count goes up only after the block is handed over, so a test that sees the tick counted
  // also finds its sound in the device.
  void play(const int16_t* block) override {
    device_->play(block);
    ++ticks_;
  }

 private:
  std::shared_ptr<mediaengine::FileAudioDevice> device_;
  std::atomic<int>& ticks_;
};

}  // namespace

struct VoiceLoopbackTest::Counts {
  std::atomic<int> ticksA{0}, ticksB{0};
  std::atomic<int> sentByA{0};     // RTP packets A put on the wire
  std::atomic<int> receivedByB{0};  // RTP packets B took in
};

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    // Asks once more after the deadline, so a condition that came true during the last sleep still
    // counts.
    if (std::chrono::steady_clock::now() > until) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void VoiceLoopbackTest::SetUp() {
  deviceA_ = mediaengine::FileAudioDevice::voice();
  deviceB_ = std::make_shared<mediaengine::FileAudioDevice>();
  audioClock_ = std::make_shared<foundation::VirtualClock>(1000.0);
  counts_ = std::make_shared<Counts>();
  lastStep_ = std::chrono::steady_clock::now();
}

// The engines go first, while the counters they use still exist; then the environment is emptied
// so that later engines do not pick up this test's devices and clock.
void VoiceLoopbackTest::TearDown() {
  engineA_.reset();
  engineB_.reset();
  mediaengine::setEnvironment({});
}

void VoiceLoopbackTest::impairSentPackets(mediaengine::PacketImpairment impairment) {
  impairment_ = std::move(impairment);
}

void VoiceLoopbackTest::connect(const mediaengine::CodecInst& codec) {
  auto makeEngine = [this](std::shared_ptr<mediaengine::FileAudioDevice> device, std::atomic<int>& ticks,
                           mediaengine::PacketImpairment impairment, mediaengine::PacketTap received) {
    mediaengine::Environment environment;
    environment.bindAddress = "127.0.0.1";
    environment.audioDevice = [device, &ticks] { return std::make_unique<SharedDevice>(device, ticks); };
    environment.impairment = std::move(impairment);
    environment.received = std::move(received);
    environment.audioClock = audioClock_;
    mediaengine::setEnvironment(environment);
    auto engine = std::make_unique<mediaengine::VoiceEngineImpl>();
    // EXPECT, because ASSERT returns without a value and the lambda has to return the engine.
    EXPECT_EQ(engine->Init(), 0);
    return engine;
  };
  auto counts = counts_;
  // Counts only what gets past the impairment, since step() would wait in vain for B to take in a
  // dropped packet: of 20 packets with two dropped, 18 are counted.
  auto sent = [counts, impairment = impairment_](uint8_t payloadType, uint16_t sequence) {
    const bool drop = impairment && impairment(payloadType, sequence);
    if (!drop) ++counts->sentByA;
    return drop;
  };
  engineA_ = makeEngine(deviceA_, counts->ticksA, sent, nullptr);
  engineB_ = makeEngine(deviceB_, counts->ticksB, nullptr, [counts](uint8_t, uint16_t) { ++counts->receivedByB; });
  channelA_ = engineA_->CreateChannel();
  channelB_ = engineB_->CreateChannel();
  ASSERT_GE(channelA_, 0);
  ASSERT_GE(channelB_, 0);
  portA_ = freeEvenPortPair();
  portB_ = freeEvenPortPair();
  // Neither pair is bound yet when the second is picked, so the same one could come back twice.
  ASSERT_NE(portA_, portB_);
  ASSERT_EQ(engineA_->SetLocalReceiver(channelA_, portA_, portA_ + 1, nullptr, nullptr), 0);
  ASSERT_EQ(engineB_->SetLocalReceiver(channelB_, portB_, portB_ + 1, nullptr, nullptr), 0);
  ASSERT_EQ(engineA_->SetSendDestination(channelA_, portB_, "127.0.0.1", 0, portB_ + 1), 0);
  ASSERT_EQ(engineB_->SetSendDestination(channelB_, portA_, "127.0.0.1", 0, portA_ + 1), 0);
  ASSERT_EQ(engineA_->SetSendCodec(channelA_, codec), 0);
  ASSERT_EQ(engineB_->SetSendCodec(channelB_, codec), 0);
  ASSERT_EQ(engineB_->SetRecPayloadType(channelB_, codec), 0);
}

// B listens and plays before A sends, because step() waits for B to take in what A sent. B's own
// sending is never started here.
void VoiceLoopbackTest::startCall() {
  ASSERT_EQ(engineB_->StartReceive(channelB_), 0);
  ASSERT_EQ(engineB_->StartPlayout(channelB_), 0);
  ASSERT_EQ(engineA_->StartReceive(channelA_), 0);
  ASSERT_EQ(engineA_->StartSend(channelA_), 0);
}

bool VoiceLoopbackTest::step() {
  // Counted from the end of the last step, so a slow step is not made up for by faster ones after
  // it.
  if (realTime_) std::this_thread::sleep_until(lastStep_ + std::chrono::milliseconds(10));
  audioClock_->advance(0.010);
  ++ticks_;
  const auto until = std::chrono::steady_clock::now() + kStepLimit;
  const Counts& counts = *counts_;
  const auto through = [&] {
    // The tick counts are checked before the packet totals, since totals compared before A has
    // ticked could match too early. An engine that a test has reset counts as through.
    return (!engineA_ || counts.ticksA >= ticks_) && (!engineB_ || counts.ticksB >= ticks_) &&
           counts.receivedByB >= counts.sentByA;
  };
  while (!through() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::microseconds(200));
  lastStep_ = std::chrono::steady_clock::now();
  return through();
}

void VoiceLoopbackTest::runFor(int milliseconds) {
  runUntil([] { return false; }, milliseconds);
}

bool VoiceLoopbackTest::runUntil(const std::function<bool()>& done, int milliseconds) {
  // Rounds up to whole ticks: 3000 takes 300 steps, 15 takes two, and 0 takes none but still asks
  // done() once.
  for (int elapsed = 0; elapsed < milliseconds; elapsed += 10) {
    if (done()) return true;
    if (!step()) {
      ADD_FAILURE() << "tick " << ticks_ << " did not get through: A ticked " << counts_->ticksA << ", B "
                    << counts_->ticksB << "; A sent " << counts_->sentByA << " packets, B took in "
                    << counts_->receivedByB;
      return done();
    }
  }
  return done();
}
