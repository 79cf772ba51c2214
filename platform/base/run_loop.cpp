#include "platform/base/run_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/base/idle_watch.h"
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

RunLoop::~RunLoop() {
  if (wakeDescriptor_ >= 0) ::close(wakeDescriptor_);
}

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
  bool sleepingOnDescriptors = false;
  {
    std::lock_guard lock(mutex_);
    posted_.push_back(std::move(task));
    sleepingOnDescriptors = sleepingOnDescriptors_;
  }
  wake(sleepingOnDescriptors);
}

TaskId RunLoop::postAfter(double delay, std::function<void()> task, CancelKey key) {
  return postAt(clock().now() + (delay > 0 ? delay : 0), std::move(task), std::move(key));
}

TaskId RunLoop::postAt(double time, std::function<void()> task, CancelKey key) {
  if (!task) return 0;
  const TaskId id = nextTaskId++;
  bool sleepingOnDescriptors = false;
  {
    std::lock_guard lock(mutex_);
    const DueKey dueKey{time, nextSequence_++};
    due_.emplace(dueKey, DueEntry{id, std::move(key), std::move(task)});
    dueById_.emplace(id, dueKey);
    sleepingOnDescriptors = sleepingOnDescriptors_;
  }
  wake(sleepingOnDescriptors);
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
    if (idleWatches_.empty()) {
      wakeUp_.wait_for(lock, std::chrono::duration<double>(wait));
    } else {
      waitWithIdleWatches(lock, wait);
    }
    if (std::exchange(stopped_, false)) return;
  }
}

void RunLoop::waitWithIdleWatches(std::unique_lock<std::mutex>& lock, double seconds) {
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  const std::vector<IdleWatch*> watches = idleWatches_;
  inIdleWatches_ = true;
  idleWaiter_ = std::this_thread::get_id();
  lock.unlock();
  std::vector<pollfd> descriptors{{wakeDescriptor_, POLLIN, 0}};
  for (IdleWatch* watch : watches) descriptors.push_back({watch->beginIdleWait(), POLLIN, 0});
  lock.lock();

  // Waits on until something is posted or due, or stop() or removeIdleWatch() wake it: a
  // watch's descriptor that woke it without posting anything (half an answer, say) is not
  // a reason to run a batch.
  while (posted_.empty() && !stopped_) {
    const auto left = until - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) break;
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(left);
    const timespec timeout{static_cast<std::time_t>(whole.count()),
                           static_cast<long>(std::chrono::nanoseconds(left - whole).count())};
    // From here on a change that should end the wait writes the wake descriptor.
    sleepingOnDescriptors_ = true;
    lock.unlock();
    ::ppoll(descriptors.data(), descriptors.size(), &timeout, nullptr);
    lock.lock();
    sleepingOnDescriptors_ = false;
    lock.unlock();

    const bool woken = descriptors[0].revents != 0;
    if (woken) {
      std::uint64_t count = 0;
      [[maybe_unused]] const auto got = ::read(wakeDescriptor_, &count, sizeof count);
    }
    bool readable = false;
    for (std::size_t i = 0; i < watches.size(); ++i) {
      if (descriptors[i + 1].revents == 0) continue;
      readable = true;
      watches[i]->onIdleReadable();
    }
    lock.lock();
    if (woken || !readable) break;
  }

  lock.unlock();
  for (std::size_t i = 0; i < watches.size(); ++i) {
    if (descriptors[i + 1].fd >= 0) watches[i]->endIdleWait();
  }
  lock.lock();
  inIdleWatches_ = false;
  idleWatchesLeft_.notify_all();
}

void RunLoop::stop() {
  bool sleepingOnDescriptors = false;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    sleepingOnDescriptors = sleepingOnDescriptors_;
  }
  wake(sleepingOnDescriptors);
}

void RunLoop::waitForWork(double seconds) {
  std::unique_lock lock(mutex_);
  wakeUp_.wait_for(lock, std::chrono::duration<double>(seconds),
                   [this] { return !posted_.empty() || pokes_ != pokesSeen_; });
  pokesSeen_ = pokes_;
}

void RunLoop::poke() {
  {
    std::lock_guard lock(mutex_);
    ++pokes_;
  }
  wakeUp_.notify_all();
}

void RunLoop::wake(bool sleepingOnDescriptors) {
  if (sleepingOnDescriptors) {
    signalWakeDescriptor();
  } else {
    wakeUp_.notify_all();
  }
}

void RunLoop::signalWakeDescriptor() const {
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wakeDescriptor_, &one, sizeof one);
}

void RunLoop::addIdleWatch(IdleWatch* watch) {
  std::lock_guard lock(mutex_);
  if (wakeDescriptor_ < 0) wakeDescriptor_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Without a descriptor to be woken through, the loop keeps to its condition variable.
  if (wakeDescriptor_ >= 0) idleWatches_.push_back(watch);
}

void RunLoop::removeIdleWatch(IdleWatch* watch) {
  std::unique_lock lock(mutex_);
  std::erase(idleWatches_, watch);
  // On the waiting thread itself (from inside a watch) there is nothing to wait for.
  while (inIdleWatches_ && idleWaiter_ != std::this_thread::get_id()) {
    signalWakeDescriptor();
    idleWatchesLeft_.wait(lock);
  }
}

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
