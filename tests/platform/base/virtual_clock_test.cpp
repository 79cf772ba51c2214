#include "platform/base/virtual_clock.h"

#include <atomic>
#include <thread>

#include "platform/base/date.h"
#include "tests/platform/base/virtual_time_fixture.h"

namespace {

class VirtualClockTest : public VirtualTime {};

TEST_F(VirtualClockTest, StandsStillUntilAdvanced) {
  EXPECT_DOUBLE_EQ(foundation::clock().now(), kStart);
  EXPECT_DOUBLE_EQ(foundation::Date::now().secondsSince1970, kStart);
  advance(1.5);
  EXPECT_DOUBLE_EQ(foundation::clock().now(), kStart + 1.5);
  EXPECT_DOUBLE_EQ(foundation::clock().steadyNow(), 1.5) << "from 0, not from the wall's start";
}

// A change of the system's time moves the wall reading alone; time that passes moves both.
TEST_F(VirtualClockTest, AWallStepLeavesTheSteadyReadingWhereItWas) {
  for (const double step : {-3600.0, 3600.0}) {
    SCOPED_TRACE(step);
    const double wall = now();
    const double steady = clock_->steadyNow();
    clock_->stepWall(step);
    EXPECT_DOUBLE_EQ(now(), wall + step);
    EXPECT_DOUBLE_EQ(clock_->steadyNow(), steady);
    advance(2.5);
    EXPECT_DOUBLE_EQ(now(), wall + step + 2.5);
    EXPECT_DOUBLE_EQ(clock_->steadyNow(), steady + 2.5);
  }
}

TEST_F(VirtualClockTest, SleepersWakeWhenTheClockPassesTheirTime) {
  std::atomic<bool> woke{false};
  std::atomic<bool> reached{false};
  std::thread sleeper([&] {
    reached = foundation::clock().sleepUntil(kStart + 30);
    woke = true;
  });
  advance(29);
  EXPECT_FALSE(woke.load());
  advance(1);
  sleeper.join();
  EXPECT_TRUE(reached.load());
}

TEST_F(VirtualClockTest, ShutdownFreesSleepers) {
  std::atomic<bool> reached{true};
  std::thread sleeper([&] { reached = foundation::clock().sleepUntil(kStart + 3600); });
  clock_->shutdown();
  sleeper.join();
  EXPECT_FALSE(reached.load());
}

TEST_F(VirtualClockTest, EntriesRunAtTheirOwnTimeDuringAnAdvance) {
  double seenAt = 0;
  foundation::RunLoop::main().postAfter(2, [&] { seenAt = now(); });
  advance(10);
  EXPECT_DOUBLE_EQ(seenAt, kStart + 2);
  EXPECT_DOUBLE_EQ(now(), kStart + 10);
}

}  // namespace
