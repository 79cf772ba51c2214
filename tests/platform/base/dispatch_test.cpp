#include "platform/base/dispatch.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/base/run_loop.h"
#include "tests/platform/base/virtual_time_fixture.h"

namespace {

class ManualQueues : public VirtualTime {};

TEST_F(ManualQueues, ItemsWaitForThePumpAndRunOffTheMainThread) {
  auto queue = dispatch::Queue::serial("parse");
  bool ran = false;
  bool onMain = true;
  queue->async([&] {
    ran = true;
    onMain = foundation::isMainThread();
  });
  EXPECT_FALSE(ran);
  EXPECT_EQ(dispatch::drainManual(), 1u);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(onMain);
  EXPECT_TRUE(foundation::isMainThread());
}

// A test that pumps by hand while the core's threads work waits for what they queue: an item for
// a manual queue or a task for the main loop, from another thread, ends the wait at once.
TEST_F(ManualQueues, AHandPumpsWaitEndsWhenAnotherThreadQueuesWork) {
  auto queue = dispatch::Queue::serial("parse");
  foundation::RunLoop& loop = foundation::RunLoop::main();
  const auto waited = [&loop](const std::function<void()>& queueWork) {
    loop.waitForWork(0);  // what came before does not count
    std::thread(queueWork).join();
    const auto start = std::chrono::steady_clock::now();
    loop.waitForWork(30);
    return std::chrono::steady_clock::now() - start;
  };
  EXPECT_LT(waited([&] { queue->async([] {}); }), std::chrono::seconds(10));
  EXPECT_LT(waited([&] { loop.post([] {}); }), std::chrono::seconds(10));
  EXPECT_EQ(dispatch::drainManual(), 1u);
  EXPECT_EQ(loop.runUntilIdle(), 1u);
  // With nothing queued the wait lasts its time.
  const auto start = std::chrono::steady_clock::now();
  loop.waitForWork(0.05);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST_F(ManualQueues, HopsToMainStayHopsAndSettleRunsBoth) {
  auto queue = dispatch::Queue::serial("parse");
  std::string order;
  queue->async([&] {
    order += 'q';
    dispatch::Queue::main().async([&] {
      order += 'm';
      EXPECT_TRUE(foundation::isMainThread());
    });
    order += 'r';
  });
  foundation::VirtualClock::settle();
  EXPECT_EQ(order, "qrm");
}

TEST_F(ManualQueues, QueuesDrainInCreationOrder) {
  auto first = dispatch::Queue::serial("first");
  auto second = dispatch::Queue::serial("second");
  std::string order;
  second->async([&] { order += '2'; });
  first->async([&] { order += '1'; });
  second->async([&] { order += '2'; });
  dispatch::drainManual();
  EXPECT_EQ(order, "122");
}

TEST_F(ManualQueues, AfterCountsOnTheVirtualClock) {
  auto queue = dispatch::Queue::serial("later");
  int ran = 0;
  queue->after(10, [&] { ++ran; });
  dispatch::Queue::main().after(10, [&] { ++ran; });
  advance(9.9);
  EXPECT_EQ(ran, 0);
  advance(0.1);
  EXPECT_EQ(ran, 2);
}

TEST_F(ManualQueues, SyncRunsInline) {
  auto queue = dispatch::Queue::serial("sync");
  int value = 0;
  queue->sync([&] { value = 1; });
  dispatch::Queue::main().sync([&] { value += 1; });
  EXPECT_EQ(value, 2);
}

TEST(RealQueues, SerialQueueRunsInOrderOnItsOwnThread) {
  ASSERT_FALSE(dispatch::isManual());
  auto queue = dispatch::Queue::serial("worker");
  std::string order;
  std::atomic<bool> onCaller{false};
  const auto caller = std::this_thread::get_id();
  for (char c : std::string("abcdef"))
    queue->async([&, c] {
      order += c;
      if (std::this_thread::get_id() == caller) onCaller = true;
    });
  queue->sync([] {});
  EXPECT_EQ(order, "abcdef");
  EXPECT_FALSE(onCaller);
}

TEST(RealQueues, DestroyingAQueueFinishesItsItems) {
  std::atomic<int> ran{0};
  {
    auto queue = dispatch::Queue::serial("finishing");
    for (int i = 0; i < 50; ++i) queue->async([&] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 50);
}

// True once the thread with that kernel id has ended, within 30 s of real time (generous: it must).
bool threadEnds(pid_t tid) {
  const std::string task = "/proc/self/task/" + std::to_string(tid);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::filesystem::exists(task)) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST(RealQueues, AQueueReleasedByItsOwnItemLetsItsThreadEndCleanly) {
  std::promise<void> released;
  std::shared_future<void> callerLetGo = released.get_future().share();
  std::atomic<pid_t> workerTid{0};
  {
    auto queue = dispatch::Queue::serial("self-releasing");
    // Once the caller lets go, the item's copy is the last owner of the queue.
    queue->async([queue, callerLetGo, &workerTid] {
      workerTid = gettid();
      callerLetGo.wait();
    });
  }
  released.set_value();
  while (workerTid.load() == 0) std::this_thread::yield();
  EXPECT_TRUE(threadEnds(workerTid.load()));
}

TEST(RealQueues, GlobalQueueRuns) {
  std::atomic<bool> ran{false};
  dispatch::Queue::global().sync([&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
