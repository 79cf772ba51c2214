#include "servicecore/source/QVWakeupPipe.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/servicecore/source/core_fixture.h"

namespace {

class WakeupPipeTest : public CoreTest {};

TEST_F(WakeupPipeTest, AZeroWaitReturnsAtOnceAndAWakeIsKeptForTheNextWait) {
  QVWakeupPipe pipe("tool");
  EXPECT_EQ(pipe.wait(0, 0), 0);
  EXPECT_EQ(pipe.wake(), 4) << "the name's bytes";
  EXPECT_GT(pipe.wait(-1, 0), 0);
  EXPECT_EQ(pipe.wait(0, 0), 0) << "the wake was drained";
}

TEST_F(WakeupPipeTest, AWaitEndsWhenTheVirtualClockPassesItsDeadline) {
  QVWakeupPipe pipe("tool_1");
  std::atomic<bool> started{false};
  std::atomic<bool> done{false};
  int result = -5;
  double began = 0;
  double ended = 0;
  std::thread sleeper([&] {
    began = clock_->now();
    started = true;
    result = pipe.wait(30, 0);
    ended = clock_->now();
    done = true;
  });
  ASSERT_TRUE(eventually([&] { return started.load(); }));
  // A second at a time, each followed by a real moment for the sleeper to notice (it looks every
  // few milliseconds). Bounded in both clocks: a sleeper that never notices is woken through its
  // pipe and fails the test rather than hanging it.
  double firstSeenDone = 0;
  for (int second = 1; second <= 45 && !done; ++second) {
    clock_->advance(1);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (done) firstSeenDone = second;
  }
  if (!done) pipe.wake();
  sleeper.join();
  ASSERT_GT(firstSeenDone, 0) << "the sleeper never noticed its deadline";
  EXPECT_EQ(result, 0) << "it timed out rather than being woken";
  EXPECT_GE(ended - began, 30.0) << "not before its deadline";
  EXPECT_GE(firstSeenDone, 30.0) << "not before its deadline";
  EXPECT_LT(ended - began, 33.0) << "it noticed its deadline promptly";
}

TEST_F(WakeupPipeTest, AWakeFromAnotherThreadEndsAnUnlimitedWait) {
  QVWakeupPipe pipe("tool");
  std::atomic<int> result{-5};
  std::thread sleeper([&] { result = pipe.wait(-1, 0); });
  pipe.wake();
  sleeper.join();
  EXPECT_GT(result, 0);
}

}  // namespace
