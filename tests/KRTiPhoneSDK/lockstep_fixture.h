#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "media/engine/audio_device/audio_device.h"
#include "media/engine/voice/environment.h"

// The voice engines of two test processes in a call, ticking together. Each process's engine
// ticks on an audio clock of its own that moves 10 ms at a time, no faster than real time; while
// both engines run, a side waits before each tick until the other side is at most one tick
// behind and every packet the other side sent up to two ticks before has been taken in. A
// process held up by a loaded machine then holds the call up with it, instead of leaving a gap
// in what the other side hears, and the voice compared at the two ends is the same whatever
// the load.
//
// The two sides meet in a small file both processes map: the parent creates it before it starts
// the child, the child opens it.
class AudioLockstep {
 public:
  AudioLockstep(const std::string& path, int side, bool create);
  ~AudioLockstep();
  AudioLockstep(const AudioLockstep&) = delete;
  AudioLockstep& operator=(const AudioLockstep&) = delete;

  bool mapped() const { return shared_ != nullptr; }

  // Puts the clock, the packet seams and the device wrapper into `environment`; `device` makes
  // each engine's own device, which the wrapper forwards to.
  void install(mediaengine::Environment& environment,
               std::function<std::unique_ptr<mediaengine::AudioDeviceModule>()> device);

  // This side leaves the lockstep for good (before hanging up, while the other side still plays).
  void withdraw();
  // Marks this side's call answered now. Once both sides marked theirs while their engines ran
  // together, lastAnswerTick() is this side's tick at the later of the two answers: the same
  // moment of the call at both ends, whatever the signalling took. -1 before.
  void markAnswered();
  int64_t lastAnswerTick() const;
  // Where the samples of this side's tick begin in what its device recorded and played.
  size_t recordedAt(int64_t tick) const;
  size_t playedAt(int64_t tick) const;
  // Ticks this side's engines took so far.
  int64_t ticks() const;
  // Waits the other side gave up on after a long while (the other process stuck or gone).
  int giveUps() const { return giveUps_; }

  struct Shared;
  class Clock;
  class Device;

 private:
  void stepLoop();
  bool bothEngaged() const;
  // Waits for `ready` with a long bound, or until the pairing it was made in ends; false when it
  // gave up, which ends the pairing.
  bool waitWhilePaired(int64_t pairing, const std::function<bool()>& ready);
  void sent(uint16_t sequence);
  void received(uint16_t sequence);
  void engineUp();
  void engineDown();
  void recording();
  void ticked();

  Shared* shared_ = nullptr;
  const int side_;
  std::shared_ptr<Clock> clock_;
  std::atomic<int64_t> highestReceived_{0};
  std::atomic<int64_t> firstRecordTick_{-1}, firstPlayTick_{-1};  // of the running engine
  std::atomic<bool> withdrawn_{false};
  std::atomic<bool> stopping_{false};
  std::atomic<int> giveUps_{0};
  std::thread stepper_;
};
