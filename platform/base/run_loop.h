#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace foundation {

class IdleWatch;
class Timer;

using TaskId = std::uint64_t;

// Identifies delayed calls for cancellation, as "cancel the previous perform requests of
// this target": an empty name matches every call of the target, an empty argument every
// argument of the name.
struct CancelKey {
  const void* target = nullptr;
  std::string name;
  std::string argument;

  bool empty() const { return target == nullptr; }
  bool matches(const CancelKey& entry) const;
};

// One run loop per thread. The main loop carries the screens, their timers and every
// completion that is delivered "on the main thread"; other threads get a loop on demand,
// which only runs when that thread calls run() or runOnce().
//
// post() and postAfter() may be called from any thread; everything else belongs to the
// loop's own thread. Posted tasks run first-in first-out; due entries (delays, timers) by
// due time, then by the order they were scheduled in. Due times are read from clock().
class RunLoop {
 public:
  static RunLoop& main();
  static RunLoop& current();

  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;
  ~RunLoop();

  void post(std::function<void()> task);
  TaskId postAfter(double delay, std::function<void()> task, CancelKey key = {});
  TaskId postAt(double time, std::function<void()> task, CancelKey key = {});
  void cancel(TaskId id);
  void cancel(const CancelKey& key);

  // One batch: the tasks posted so far, then the entries due by now. True if anything ran.
  bool runOnce();
  // Batches until nothing is ready; returns how many tasks and entries ran.
  std::size_t runUntilIdle();
  // Runs until stop(), waiting for posts and due entries in between. A stop() that comes
  // before run() starts (from another thread, say) ends that run after its first batches.
  void run();
  void stop();

  std::optional<double> nextDueTime() const;
  bool hasReadyWork() const;
  // For a thread that runs the loop by hand while other threads work: waits, in real time and
  // for at most `seconds`, until a task is posted or poke() is called (since the last wait).
  void waitForWork(double seconds);
  // Ends a waitForWork(): work for the hand-run thread arrived elsewhere (a manual queue's item).
  // Any thread.
  void poke();

  // Called after every batch that ran something (the UI's layout pass hangs here).
  void setBatchObserver(std::function<void()> observer);

  // Timers are owned by the loop they are scheduled on until invalidated.
  void retainTimer(std::shared_ptr<Timer> timer);
  void releaseTimer(const Timer* timer);
  std::size_t timerCount() const;

  // Drops every queued task, due entry and timer (between tests).
  void resetForTest();

  // While run() waits with nothing to do, its thread also waits on the watch's descriptor.
  // May be called from any thread.
  void addIdleWatch(IdleWatch* watch);
  // Once this returns the loop no longer calls `watch`: a wait in it on another thread is
  // ended first. May be called from any thread.
  void removeIdleWatch(IdleWatch* watch);

 private:
  RunLoop();
  struct DueKey {
    double due;
    std::uint64_t sequence;
    bool operator<(const DueKey& other) const {
      return due != other.due ? due < other.due : sequence < other.sequence;
    }
  };
  struct DueEntry {
    TaskId id;
    CancelKey key;
    std::function<void()> task;
  };

  std::size_t runBatch();
  // After a change made under mutex_ (`sleepingOnDescriptors` read then).
  void wake(bool sleepingOnDescriptors);
  // run()'s wait for at most `seconds` when idle watches are set; `lock` is held on entry
  // and on return.
  void waitWithIdleWatches(std::unique_lock<std::mutex>& lock, double seconds);
  void signalWakeDescriptor() const;

  mutable std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::deque<std::function<void()>> posted_;
  std::map<DueKey, DueEntry> due_;
  std::unordered_map<TaskId, DueKey> dueById_;
  std::uint64_t nextSequence_ = 1;
  bool stopped_ = false;
  std::uint64_t pokes_ = 0;
  std::uint64_t pokesSeen_ = 0;  // by the last waitForWork()
  std::function<void()> batchObserver_;
  std::unordered_map<const Timer*, std::shared_ptr<Timer>> timers_;

  std::vector<IdleWatch*> idleWatches_;
  int wakeDescriptor_ = -1;  // eventfd, made with the first idle watch
  // run() sleeps in poll: a change that should wake it writes wakeDescriptor_.
  bool sleepingOnDescriptors_ = false;
  // run() is between its watches' beginIdleWait and endIdleWait, on idleWaiter_.
  bool inIdleWatches_ = false;
  std::thread::id idleWaiter_;
  std::condition_variable idleWatchesLeft_;
};

// True on the thread of the main loop, outside items of manual dispatch queues.
bool isMainThread();
// Makes the calling thread the main thread (the process's first thread is, by default).
void adoptMainThread();

}  // namespace foundation
