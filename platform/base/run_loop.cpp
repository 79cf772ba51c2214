#include "platform/base/run_loop.h"

#include <chrono>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/timer.h"

namespace foundation {
namespace {

std::atomic<std::thread::id>& mainThreadId() {
  static std::atomic<std::thread::id> id{std::this_thread::get_id()};
  return id;
}

// Records the process's first thread before main() runs.
[[maybe_unused]] const bool kMainThreadRecorded = (mainThreadId(), true);

std::atomic<TaskId> nextTaskId{1};

}  // namespace

bool CancelKey::matches(const CancelKey& entry) const {
  if (target != entry.target) return false;
  if (!name.empty() && name != entry.name) return false;
  return argument.empty() || argument == entry.argument;
}

RunLoop::RunLoop() = default;
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main() {
  static RunLoop* loop = new RunLoop();  // Lives until exit: other threads may still post to it.
  return *loop;
}

RunLoop& RunLoop::current() {
  // A manual queue's item runs on the main thread but stands for the queue's worker, whose
  // loop never runs: timers it schedules must not fire in tests when they never would live.
  if (isMainThread()) return main();
  thread_local std::unique_ptr<RunLoop> loop(new RunLoop());
  return *loop;
}

void RunLoop::post(std::function<void()> task) {
  if (!task) return;
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
  }
  wake();
}

TaskId RunLoop::postAfter(double delay, std::function<void()> task, CancelKey key) {
  return postAt(clock().now() + (delay > 0 ? delay : 0), std::move(task), std::move(key));
}

TaskId RunLoop::postAt(double time, std::function<void()> task, CancelKey key) {
  if (!task) return 0;
  const TaskId id = nextTaskId++;
  {
    std::lock_guard lock(mutex_);
    const DueKey dueKey{time, nextSequence_++};
    due_.emplace(dueKey, DueEntry{id, std::move(key), std::move(task)});
    dueById_.emplace(id, dueKey);
  }
  wake();
  return id;
}

void RunLoop::cancel(TaskId id) {
  std::lock_guard lock(mutex_);
  auto found = dueById_.find(id);
  if (found == dueById_.end()) return;
  due_.erase(found->second);
  dueById_.erase(found);
}

void RunLoop::cancel(const CancelKey& key) {
  if (key.empty()) return;
  std::lock_guard lock(mutex_);
  for (auto it = due_.begin(); it != due_.end();) {
    if (key.matches(it->second.key)) {
      dueById_.erase(it->second.id);
      it = due_.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t RunLoop::runBatch() {
  std::size_t ran = 0;
  std::deque<std::function<void()>> tasks;
  {
    std::lock_guard lock(mutex_);
    tasks.swap(posted_);
  }
  for (auto& task : tasks) {
    task();
    ++ran;
  }

  // Entries due now, as they stand at this moment: what they schedule runs next turn.
  std::vector<DueKey> ready;
  {
    std::lock_guard lock(mutex_);
    const double now = clock().now();
    for (const auto& [key, entry] : due_) {
      if (key.due > now) break;
      ready.push_back(key);
    }
  }
  for (const DueKey& key : ready) {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      auto found = due_.find(key);
      if (found == due_.end()) continue;  // Cancelled by an earlier entry of this batch.
      task = std::move(found->second.task);
      dueById_.erase(found->second.id);
      due_.erase(found);
    }
    task();
    ++ran;
  }

  if (ran > 0) {
    std::function<void()> observer;
    {
      std::lock_guard lock(mutex_);
      observer = batchObserver_;
    }
    if (observer) observer();
  }
  return ran;
}

bool RunLoop::runOnce() { return runBatch() > 0; }

std::size_t RunLoop::runUntilIdle() {
  std::size_t total = 0;
  while (std::size_t ran = runBatch()) total += ran;
  return total;
}

void RunLoop::run() {
  for (;;) {
    runUntilIdle();
    std::unique_lock lock(mutex_);
    // The stop is used up by the run it ends.
    if (std::exchange(stopped_, false)) return;
    if (!posted_.empty()) continue;
    // A virtual clock moves without notice, so poll it; the system clock can be waited on.
    double wait = usingSystemClock() ? 3600.0 : 0.005;
    if (!due_.empty()) {
      const double untilDue = due_.begin()->first.due - clock().now();
      if (untilDue <= 0) continue;
      if (untilDue < wait) wait = untilDue;
    }
    wakeUp_.wait_for(lock, std::chrono::duration<double>(wait));
    if (std::exchange(stopped_, false)) return;
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  wakeUp_.notify_all();
}

void RunLoop::wake() { wakeUp_.notify_all(); }

std::optional<double> RunLoop::nextDueTime() const {
  std::lock_guard lock(mutex_);
  if (due_.empty()) return std::nullopt;
  return due_.begin()->first.due;
}

bool RunLoop::hasReadyWork() const {
  std::lock_guard lock(mutex_);
  return !posted_.empty() || (!due_.empty() && due_.begin()->first.due <= clock().now());
}

void RunLoop::setBatchObserver(std::function<void()> observer) {
  std::lock_guard lock(mutex_);
  batchObserver_ = std::move(observer);
}

void RunLoop::retainTimer(std::shared_ptr<Timer> timer) {
  if (!timer) return;
  std::lock_guard lock(mutex_);
  timers_[timer.get()] = std::move(timer);
}

void RunLoop::releaseTimer(const Timer* timer) {
  // Declared before the lock, so destroyed after it is released: the action may own anything.
  std::shared_ptr<Timer> released;
  std::lock_guard lock(mutex_);
  auto found = timers_.find(timer);
  if (found == timers_.end()) return;
  released = std::move(found->second);
  timers_.erase(found);
}

std::size_t RunLoop::timerCount() const {
  std::lock_guard lock(mutex_);
  return timers_.size();
}

void RunLoop::resetForTest() {
  std::deque<std::function<void()>> posted;
  std::map<DueKey, DueEntry> due;
  std::unordered_map<const Timer*, std::shared_ptr<Timer>> timers;
  {
    std::lock_guard lock(mutex_);
    posted.swap(posted_);
    due.swap(due_);
    dueById_.clear();
    timers.swap(timers_);
    batchObserver_ = nullptr;
    stopped_ = false;
  }
  for (auto& [raw, timer] : timers) timer->invalidate();
  // Captured objects are released here, outside the lock.
}

bool isMainThread() {
  return std::this_thread::get_id() == mainThreadId().load() && !dispatch::inManualItem();
}

void adoptMainThread() { mainThreadId().store(std::this_thread::get_id()); }

}  // namespace foundation
