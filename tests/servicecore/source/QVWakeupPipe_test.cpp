#include "servicecore/source/QVWakeupPipe.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/servicecore/source/core_fixture.h"

namespace {

class WakeupPipeTest : public CoreTest {};

// Whether the thread sleeps in poll now.
bool sleepsInPoll(pid_t thread) {
  std::string where;
  std::ifstream("/proc/self/task/" + std::to_string(thread) + "/wchan") >> where;
  return thread != 0 && where.find("poll") != std::string::npos;
}

TEST_F(WakeupPipeTest, AZeroWaitReturnsAtOnceAndAWakeIsKeptForTheNextWait) {
  QVWakeupPipe pipe("tool");
  EXPECT_EQ(pipe.wait(0, 0), 0);
  EXPECT_EQ(pipe.wake(), 4) << "the name's bytes";
  EXPECT_GT(pipe.wait(-1, 0), 0);
  EXPECT_EQ(pipe.wait(0, 0), 0) << "the wake was drained";
}

TEST_F(WakeupPipeTest, AWaitEndsWhenTheVirtualClockPassesItsDeadline) {
  QVWakeupPipe pipe("tool_1");
  std::atomic<bool> done{false};
  int result = -5;
  double began = 0;
  double ended = 0;
  std::atomic<pid_t> sleeperId{0};
  std::thread sleeper([&] {
    began = clock_->now();
    sleeperId = gettid();
    result = pipe.wait(30, 0);
    ended = clock_->now();
    done = true;
  });
  // The clock stands still until the sleeper has taken its deadline.
  const bool waiting = eventually([&] { return sleepsInPoll(sleeperId.load()); });
  if (waiting) {
    // Short of the deadline: a short real moment for the sleeper to end too early.
    clock_->advance(29.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done) << "it ended before its deadline";
    // Past it: the sleeper ends with no further move of the clock, however long it takes to notice.
    clock_->advance(1);
  }
  const bool noticed = waiting && eventually([&] { return done.load(); });
  if (!noticed) pipe.wake();  // fails the test rather than hanging it
  sleeper.join();
  ASSERT_TRUE(waiting) << "the sleeper never slept in its wait";
  ASSERT_TRUE(noticed) << "the sleeper never noticed its deadline";
  EXPECT_EQ(result, 0) << "it timed out rather than being woken";
  EXPECT_DOUBLE_EQ(ended - began, 30.5);
}

// A deadline is a steady reading of the clock: one reckoned before the clock moved past it ends
// the wait at once, and one still ahead waits for the clock.
TEST_F(WakeupPipeTest, AWaitUntilADeadlineTheClockHasPassedEndsAtOnce) {
  QVWakeupPipe pipe("tool");
  const double deadline = clock_->steadyNow() + 5;
  clock_->advance(5);
  EXPECT_EQ(pipe.waitUntil(deadline), 0);

  std::atomic<bool> done{false};
  const double later = clock_->steadyNow() + 2;
  std::thread sleeper([&] {
    pipe.waitUntil(later);
    done = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done) << "the clock has not moved";
  clock_->advance(2);
  const bool noticed = eventually([&] { return done.load(); });
  if (!noticed) pipe.wake();  // fails the test rather than hanging it
  sleeper.join();
  EXPECT_TRUE(noticed);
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
