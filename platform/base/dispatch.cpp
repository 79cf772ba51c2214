#include "platform/base/dispatch.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/run_loop.h"

namespace dispatch {
namespace {

std::atomic<bool> manualMode{false};
thread_local bool tlInManualItem = false;
thread_local const Queue::State* tlRunningQueue = nullptr;

}  // namespace

struct Queue::State : std::enable_shared_from_this<Queue::State> {
  std::string label;
  std::mutex mutex;
  std::condition_variable wakeUp;
  std::deque<std::function<void()>> items;
  std::thread worker;
  bool stopping = false;

  void startWorkerLocked();
  void workerLoop();
  bool runOneManually();
};

namespace {

std::mutex& registryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Queues in creation order, for drainManual(). Never destroyed: queues are still made and
// dropped by threads that run while the process exits.
std::vector<std::weak_ptr<Queue::State>>& registry() {
  static auto* const queues = new std::vector<std::weak_ptr<Queue::State>>;
  return *queues;
}

std::shared_ptr<Queue::State> makeState(std::string label) {
  auto state = std::make_shared<Queue::State>();
  state->label = std::move(label);
  std::lock_guard lock(registryMutex());
  auto& queues = registry();
  std::erase_if(queues, [](const auto& weak) { return weak.expired(); });
  queues.push_back(state);
  return state;
}

// The queues that still exist, in creation order.
std::vector<std::shared_ptr<Queue::State>> liveStates() {
  std::vector<std::shared_ptr<Queue::State>> states;
  std::lock_guard lock(registryMutex());
  for (auto& weak : registry())
    if (auto state = weak.lock()) states.push_back(std::move(state));
  return states;
}

}  // namespace

void Queue::State::startWorkerLocked() {
  if (worker.joinable() || stopping) return;
  // The worker owns its state too: an item may release the last Queue, whose destructor then
  // detaches this thread, and the loop still has the lock and the wait to get through.
  worker = std::thread([self = shared_from_this()] { self->workerLoop(); });
}

void Queue::State::workerLoop() {
  tlRunningQueue = this;
  std::unique_lock lock(mutex);
  for (;;) {
    wakeUp.wait(lock, [this] { return stopping || (!items.empty() && !manualMode.load()); });
    // A stopping queue finishes what it was given before its thread ends.
    if (items.empty() || (manualMode.load() && !stopping)) {
      if (stopping) return;
      continue;
    }
    auto work = std::move(items.front());
    items.pop_front();
    lock.unlock();
    work();
    work = nullptr;  // Release what the item captured before taking the lock again.
    lock.lock();
  }
}

bool Queue::State::runOneManually() {
  std::function<void()> work;
  {
    std::lock_guard lock(mutex);
    if (items.empty()) return false;
    work = std::move(items.front());
    items.pop_front();
  }
  const State* outer = tlRunningQueue;
  tlRunningQueue = this;
  tlInManualItem = true;
  work();
  tlInManualItem = false;
  tlRunningQueue = outer;
  return true;
}

Queue::Queue(std::shared_ptr<State> state) : state_(std::move(state)) {}

Queue::~Queue() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->wakeUp.notify_all();
  if (state_->worker.joinable()) {
    if (state_->worker.get_id() == std::this_thread::get_id()) state_->worker.detach();
    else state_->worker.join();
  }
}

Queue& Queue::main() {
  static Queue* queue = new Queue(nullptr);
  return *queue;
}

Queue& Queue::global() {
  static Queue* queue = new Queue(makeState("global"));  // Lives until exit, like main().
  return *queue;
}

std::shared_ptr<Queue> Queue::serial(std::string label) {
  return std::shared_ptr<Queue>(new Queue(makeState(std::move(label))));
}

const std::string& Queue::label() const {
  static const std::string kMainLabel = "main";
  return state_ ? state_->label : kMainLabel;
}

void Queue::async(std::function<void()> work) {
  if (!work) return;
  if (!state_) {
    foundation::RunLoop::main().post(std::move(work));
    return;
  }
  {
    std::lock_guard lock(state_->mutex);
    state_->items.push_back(std::move(work));
    if (!manualMode.load()) state_->startWorkerLocked();
  }
  state_->wakeUp.notify_all();
  // In manual mode the test's thread runs the item: it may be waiting for work.
  if (manualMode.load()) foundation::RunLoop::main().poke();
}

void Queue::sync(std::function<void()> work) {
  if (!work) return;
  const bool onThisQueue = state_ ? tlRunningQueue == state_.get() : foundation::isMainThread();
  // The main loop's own thread (also inside a manual item) cannot wait for itself.
  const bool mainLoopThread =
      !state_ && (foundation::isMainThread() || inManualItem());
  if (onThisQueue || mainLoopThread || (state_ && manualMode.load())) {
    work();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  async([&] {
    work();
    done.set_value();
  });
  finished.wait();
}

void Queue::after(double seconds, std::function<void()> work) {
  if (!work) return;
  if (!state_) {
    foundation::RunLoop::main().postAfter(seconds, std::move(work));
    return;
  }
  std::weak_ptr<State> weak = state_;
  foundation::RunLoop::main().postAfter(seconds, [weak, work = std::move(work)]() mutable {
    auto state = weak.lock();
    if (!state) return;
    {
      std::lock_guard lock(state->mutex);
      state->items.push_back(std::move(work));
      if (!manualMode.load()) state->startWorkerLocked();
    }
    state->wakeUp.notify_all();
    if (manualMode.load()) foundation::RunLoop::main().poke();
  });
}

void setManual(bool manual) {
  manualMode.store(manual);
  if (manual) return;
  for (auto& state : liveStates()) {
    {
      std::lock_guard lock(state->mutex);
      if (!state->items.empty()) state->startWorkerLocked();
    }
    state->wakeUp.notify_all();
  }
}

bool isManual() { return manualMode.load(); }

bool inManualItem() { return tlInManualItem; }

void resetForTest() {
  for (auto& state : liveStates()) {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(state->mutex);
      dropped.swap(state->items);
    }
    // What the items captured is released here, outside the lock.
  }
}

std::size_t drainManual() {
  if (!manualMode.load() || tlInManualItem) return 0;
  std::size_t ran = 0;
  for (;;) {
    std::size_t pass = 0;
    for (auto& state : liveStates())
      while (state->runOneManually()) ++pass;
    if (pass == 0) return ran;
    ran += pass;
  }
}

}  // namespace dispatch
