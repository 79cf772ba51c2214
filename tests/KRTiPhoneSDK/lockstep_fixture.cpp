#include "tests/KRTiPhoneSDK/lockstep_fixture.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <utility>

#include "platform/base/clock.h"

namespace {

constexpr auto kTick = std::chrono::milliseconds(10);
constexpr auto kPoll = std::chrono::microseconds(200);
// Far beyond any hold-up of a loaded machine: past it the other side is taken to be stuck.
constexpr auto kGiveUp = std::chrono::seconds(10);
constexpr size_t kRing = 64;

// The pairing word: a generation and a phase, so that a side notices a pairing that ended and
// another that began in between.
constexpr int64_t kUnpaired = 0, kPairing = 1, kPaired = 2;
int64_t phaseOf(int64_t pairing) { return pairing & 3; }
int64_t nextGeneration(int64_t pairing) { return ((pairing >> 2) + 1) << 2; }

// A sequence number of 16 bits placed next to `near` on an unbounded line.
int64_t extend(int64_t near, uint16_t sequence) {
  return near + static_cast<int16_t>(static_cast<uint16_t>(sequence - static_cast<uint16_t>(near)));
}

void raiseTo(std::atomic<int64_t>& value, int64_t candidate) {
  int64_t seen = value.load();
  while (seen < candidate && !value.compare_exchange_weak(seen, candidate)) {
  }
}

}  // namespace

struct AudioLockstep::Shared {
  struct Side {
    std::atomic<int64_t> ticks;
    std::atomic<int32_t> engaged;  // an engine runs and the side has not withdrawn
    std::atomic<int64_t> lastSent;  // the newest sent packet's extended sequence number; 0: none
    std::array<std::atomic<int64_t>, kRing> sentAt;  // lastSent as each tick ended
    std::atomic<int64_t> answeredTick;  // plus one; 0: not answered
    std::atomic<int64_t> answeredPairing;  // the pairing word then
  };
  std::array<Side, 2> sides;
  std::atomic<int64_t> pairing;
  std::array<std::atomic<int64_t>, 2> base;  // each side's ticks when the pairing began
};

static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<int32_t>::is_always_lock_free,
              "shared between processes");

// Stands still between steps of 10 ms.
class AudioLockstep::Clock final : public foundation::Clock {
 public:
  double now() const override {
    std::lock_guard lock(mutex_);
    return kStart + 0.010 * static_cast<double>(steps_);
  }
  bool sleepUntil(double t) override {
    std::unique_lock lock(mutex_);
    moved_.wait(lock, [&] { return kStart + 0.010 * static_cast<double>(steps_) >= t; });
    return true;
  }
  void step() {
    {
      std::lock_guard lock(mutex_);
      ++steps_;
    }
    moved_.notify_all();
  }

 private:
  static constexpr double kStart = 1000.0;
  mutable std::mutex mutex_;
  std::condition_variable moved_;
  int64_t steps_ = 0;
};

// The engine's sound device, telling the lockstep when an engine starts, ticks and stops.
class AudioLockstep::Device final : public mediaengine::AudioDeviceModule {
 public:
  Device(AudioLockstep& lockstep, std::unique_ptr<mediaengine::AudioDeviceModule> inner)
      : lockstep_(lockstep), inner_(std::move(inner)) {}
  int init() override {
    const int result = inner_->init();
    if (result == 0) lockstep_.engineUp();
    return result;
  }
  void terminate() override {
    lockstep_.engineDown();
    inner_->terminate();
  }
  int startRecording() override { return inner_->startRecording(); }
  void stopRecording() override { inner_->stopRecording(); }
  bool recordingInitialized() const override { return inner_->recordingInitialized(); }
  void record(int16_t* block) override {
    lockstep_.recording();
    inner_->record(block);
  }
  void play(const int16_t* block) override {
    inner_->play(block);
    lockstep_.ticked();
  }

 private:
  AudioLockstep& lockstep_;
  std::unique_ptr<mediaengine::AudioDeviceModule> inner_;
};

AudioLockstep::AudioLockstep(const std::string& path, int side, bool create)
    : side_(side), clock_(std::make_shared<Clock>()) {
  const int file = ::open(path.c_str(), create ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, 0600);
  if (file < 0) return;
  if (!create || ::ftruncate(file, sizeof(Shared)) == 0) {
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (memory != MAP_FAILED) shared_ = create ? new (memory) Shared() : static_cast<Shared*>(memory);
  }
  ::close(file);
  stepper_ = std::thread([this] { stepLoop(); });
}

AudioLockstep::~AudioLockstep() {
  stopping_ = true;
  if (stepper_.joinable()) stepper_.join();
  if (shared_) ::munmap(shared_, sizeof(Shared));
}

void AudioLockstep::install(mediaengine::Environment& environment,
                            std::function<std::unique_ptr<mediaengine::AudioDeviceModule>()> device) {
  environment.audioClock = clock_;
  environment.audioDevice = [this, device = std::move(device)] {
    return std::make_unique<Device>(*this, device());
  };
  environment.impairment = [this](uint8_t, uint16_t sequence) {
    sent(sequence);
    return false;
  };
  environment.received = [this](uint8_t, uint16_t sequence) { received(sequence); };
}

void AudioLockstep::withdraw() {
  withdrawn_ = true;
  if (shared_) shared_->sides[side_].engaged = 0;
}

int64_t AudioLockstep::ticks() const { return shared_ ? shared_->sides[side_].ticks.load() : 0; }

bool AudioLockstep::bothEngaged() const {
  return shared_->sides[0].engaged.load() != 0 && shared_->sides[1].engaged.load() != 0;
}

void AudioLockstep::markAnswered() {
  if (!shared_) return;
  Shared::Side& mine = shared_->sides[side_];
  mine.answeredPairing = shared_->pairing.load();
  mine.answeredTick = mine.ticks.load() + 1;
}

int64_t AudioLockstep::lastAnswerTick() const {
  if (!shared_) return -1;
  const int64_t pairing = shared_->sides[0].answeredPairing.load();
  const int64_t now = shared_->pairing.load();
  // Both answered in one pairing, and its base still stands (a later one would replace it).
  if (phaseOf(pairing) != kPaired || shared_->sides[1].answeredPairing.load() != pairing ||
      !(now == pairing || now == nextGeneration(pairing)))
    return -1;
  int64_t latest = 0;
  for (int side = 0; side < 2; ++side) {
    const int64_t answered = shared_->sides[side].answeredTick.load() - 1;
    if (answered < 0) return -1;
    latest = std::max(latest, answered - shared_->base[side].load());
  }
  return shared_->base[side_].load() + latest;
}

size_t AudioLockstep::recordedAt(int64_t tick) const {
  const int64_t first = firstRecordTick_.load();
  return first < 0 || tick < first ? 0 : static_cast<size_t>(tick - first) * mediaengine::AudioDeviceModule::kBlockSamples;
}

size_t AudioLockstep::playedAt(int64_t tick) const {
  const int64_t first = firstPlayTick_.load();
  return first < 0 || tick < first ? 0 : static_cast<size_t>(tick - first) * mediaengine::AudioDeviceModule::kBlockSamples;
}

void AudioLockstep::recording() {
  // The block recorded now belongs to the tick being taken.
  int64_t none = -1;
  if (shared_) firstRecordTick_.compare_exchange_strong(none, shared_->sides[side_].ticks.load() + 1);
}

void AudioLockstep::engineUp() {
  firstRecordTick_ = -1;
  firstPlayTick_ = -1;
  highestReceived_ = 0;
  if (shared_) shared_->sides[side_].lastSent = 0;
}

void AudioLockstep::engineDown() {
  if (shared_) shared_->sides[side_].engaged = 0;
}

void AudioLockstep::ticked() {
  if (!shared_) return;
  Shared::Side& mine = shared_->sides[side_];
  // The engine counts its ticks from a time it reads after its device starts: it joins once it
  // ticked, so that every step of the clock from then on is a tick of it.
  if (!withdrawn_ && mine.engaged.load() == 0) mine.engaged = 1;
  const int64_t tick = mine.ticks.load() + 1;
  int64_t none = -1;
  firstPlayTick_.compare_exchange_strong(none, tick);
  mine.sentAt[static_cast<size_t>(tick) % kRing] = mine.lastSent.load();
  mine.ticks = tick;
}

void AudioLockstep::sent(uint16_t sequence) {
  if (!shared_) return;
  std::atomic<int64_t>& last = shared_->sides[side_].lastSent;
  const int64_t seen = last.load();
  raiseTo(last, seen == 0 ? 65536 + sequence : extend(seen, sequence));
}

void AudioLockstep::received(uint16_t sequence) {
  if (!shared_) return;
  const int64_t theirs = shared_->sides[1 - side_].lastSent.load();
  if (theirs != 0) raiseTo(highestReceived_, extend(theirs, sequence));
}

bool AudioLockstep::waitWhilePaired(int64_t pairing, const std::function<bool()>& ready) {
  const auto until = std::chrono::steady_clock::now() + kGiveUp;
  while (!ready()) {
    if (stopping_ || shared_->pairing.load() != pairing) return false;
    if (!bothEngaged() || std::chrono::steady_clock::now() > until) {
      if (bothEngaged()) ++giveUps_;
      int64_t expected = pairing;
      shared_->pairing.compare_exchange_strong(expected, nextGeneration(pairing));
      return false;
    }
    std::this_thread::sleep_for(kPoll);
  }
  return true;
}

void AudioLockstep::stepLoop() {
  auto next = std::chrono::steady_clock::now();
  while (!stopping_) {
    // No faster than real time, and no rush to catch up after a hold-up.
    next = std::max(next + kTick, std::chrono::steady_clock::now());
    std::this_thread::sleep_until(next);
    if (!shared_) {
      clock_->step();
      continue;
    }
    int64_t pairing = shared_->pairing.load();
    if (phaseOf(pairing) == kUnpaired && bothEngaged() &&
        shared_->pairing.compare_exchange_strong(pairing, pairing + kPairing)) {
      shared_->base[0] = shared_->sides[0].ticks.load();
      shared_->base[1] = shared_->sides[1].ticks.load();
      shared_->pairing = pairing += kPaired;
    }
    while (phaseOf(pairing = shared_->pairing.load()) == kPairing) std::this_thread::sleep_for(kPoll);
    if (phaseOf(pairing) != kPaired) {
      clock_->step();
      continue;
    }
    Shared::Side& mine = shared_->sides[side_];
    const Shared::Side& theirs = shared_->sides[1 - side_];
    const int64_t myBase = shared_->base[side_], theirBase = shared_->base[1 - side_];
    if (shared_->pairing.load() != pairing) continue;
    const int64_t tick = mine.ticks.load() - myBase + 1;  // the one about to be taken, counted from the pairing
    const bool ready = waitWhilePaired(pairing, [&] {
      if (theirs.ticks.load() - theirBase < tick - 1) return false;
      if (tick - 2 < 1) return true;
      // What the other side sent before this one took anything in never comes: a channel
      // takes packets in only once its call is answered.
      const int64_t due = theirs.sentAt[static_cast<size_t>(theirBase + tick - 2) % kRing].load();
      const int64_t got = highestReceived_.load();
      return got == 0 || got >= due;
    });
    if (!ready) continue;
    const int64_t before = mine.ticks.load();
    clock_->step();
    waitWhilePaired(pairing, [&] { return mine.ticks.load() > before; });
  }
}
