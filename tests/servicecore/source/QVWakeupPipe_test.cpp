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
  for (int second = 0; second < 29; ++second) {
    clock_->advance(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(done) << "not before its deadline";
  // Past the deadline the clock moves on only once the sleeper has had a real second to notice,
  // so how soon it ends does not hang on when the system runs it. Bounded: a sleeper that never
  // wakes fails the test instead of hanging it.
  for (int second = 29; second < 120 && !done; ++second) {
    clock_->advance(1);
    eventually([&] { return done.load(); });
  }
  sleeper.join();
  EXPECT_EQ(result, 0);
  EXPECT_GE(ended - began, 30.0);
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
