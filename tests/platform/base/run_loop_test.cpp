#include "platform/base/run_loop.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "tests/platform/base/virtual_time_fixture.h"

using foundation::CancelKey;
using foundation::RunLoop;

namespace {

class RunLoopTest : public VirtualTime {
 protected:
  RunLoop& loop = RunLoop::main();
  std::string order;
};

TEST_F(RunLoopTest, PostedTasksRunFirstInFirstOut) {
  loop.post([&] { order += 'a'; });
  loop.post([&] {
    order += 'b';
    loop.post([&] { order += 'd'; });
  });
  loop.post([&] { order += 'c'; });
  EXPECT_TRUE(loop.runOnce());
  EXPECT_EQ(order, "abc") << "work posted by a task waits for the next batch";
  loop.runUntilIdle();
  EXPECT_EQ(order, "abcd");
}

TEST_F(RunLoopTest, DelayedTasksRunByDueTimeThenSchedulingOrder) {
  loop.postAfter(2, [&] { order += 'c'; });
  loop.postAfter(1, [&] { order += 'a'; });
  loop.postAfter(1, [&] { order += 'b'; });
  advance(0.999);
  EXPECT_EQ(order, "");
  advance(0.001);
  EXPECT_EQ(order, "ab");
  advance(5);
  EXPECT_EQ(order, "abc");
}

TEST_F(RunLoopTest, CancelByIdAndByTargetNameArgument) {
  int target = 0;
  auto id = loop.postAfter(1, [&] { order += 'x'; });
  loop.postAfter(1, [&] { order += 'a'; }, CancelKey{&target, "hide", "1"});
  loop.postAfter(1, [&] { order += 'b'; }, CancelKey{&target, "hide", "2"});
  loop.postAfter(1, [&] { order += 'c'; }, CancelKey{&target, "show", ""});
  loop.postAfter(1, [&] { order += 'd'; }, CancelKey{&order, "hide", "1"});
  loop.cancel(id);
  loop.cancel(CancelKey{&target, "hide", "1"});
  advance(1);
  EXPECT_EQ(order, "bcd");

  order.clear();
  loop.postAfter(1, [&] { order += 'a'; }, CancelKey{&target, "hide", "1"});
  loop.postAfter(1, [&] { order += 'b'; }, CancelKey{&target, "show", ""});
  loop.cancel(CancelKey{&target, "", ""});
  advance(1);
  EXPECT_EQ(order, "") << "an empty name cancels every call of the target";
}

TEST_F(RunLoopTest, EntryCancelledByAnEarlierEntryOfTheSameBatchDoesNotRun) {
  foundation::TaskId second = 0;
  loop.postAfter(1, [&] {
    order += 'a';
    loop.cancel(second);
  });
  second = loop.postAfter(1, [&] { order += 'b'; });
  advance(1);
  EXPECT_EQ(order, "a");
}

TEST_F(RunLoopTest, PostsFromOtherThreadsArrive) {
  int sum = 0;
  std::thread([&] {
    for (int i = 1; i <= 100; ++i) loop.post([&sum, i] { sum += i; });
  }).join();
  loop.runUntilIdle();
  EXPECT_EQ(sum, 5050);
}

TEST_F(RunLoopTest, BatchObserverFollowsEveryBatchThatRan) {
  int batches = 0;
  loop.setBatchObserver([&] { ++batches; });
  loop.runUntilIdle();
  EXPECT_EQ(batches, 0);
  loop.post([] {});
  loop.post([] {});
  loop.runUntilIdle();
  EXPECT_EQ(batches, 1);
  loop.postAfter(1, [] {});
  loop.postAfter(2, [] {});
  advance(2);
  EXPECT_EQ(batches, 3);
}

TEST_F(RunLoopTest, AStopBeforeRunEndsThatRunOnce) {
  std::thread worker([] {
    RunLoop& own = RunLoop::current();
    int ran = 0;
    own.post([&] { ++ran; });
    own.stop();
    own.run();  // hangs if the earlier stop were lost
    EXPECT_EQ(ran, 1);
    own.post([&] {
      ++ran;
      own.stop();
    });
    own.run();  // the first stop was used up: this run waits for its own
    EXPECT_EQ(ran, 2);
  });
  worker.join();
}

TEST_F(RunLoopTest, RunReturnsAfterStop) {
  std::atomic<RunLoop*> workerLoop{nullptr};
  std::atomic<bool> ran{false};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    RunLoop& own = RunLoop::current();
    workerLoop = &own;
    own.post([&] {
      ran = true;
      own.stop();
    });
    own.run();
    returned = true;
  });
  // Bounded: a run() that misses its stop is stopped again from here, failing the test instead
  // of hanging it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!returned && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const bool returnedByItself = returned;
  while (!returned) {
    if (RunLoop* own = workerLoop.load()) own->stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(returnedByItself) << "run() went on after the stop";
  EXPECT_NE(workerLoop.load(), &loop) << "each thread has its own loop";
}

TEST_F(RunLoopTest, MainThreadIsTheFirstThread) {
  EXPECT_TRUE(foundation::isMainThread());
  bool onWorker = true;
  std::thread([&] { onWorker = foundation::isMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}

}  // namespace
