#include "platform/base/timer.h"

#include <memory>
#include <vector>

#include "tests/platform/base/virtual_time_fixture.h"

using foundation::Date;
using foundation::Timer;

namespace {

class TimerTest : public VirtualTime {};

TEST_F(TimerTest, RepeatingTimerFiresOncePerIntervalOverHours) {
  int fired = 0;
  auto timer = Timer::scheduled(360, true, [&](Timer&) { ++fired; });
  advance(10 * 3600);
  EXPECT_EQ(fired, 100);
  EXPECT_DOUBLE_EQ(timer->fireDate().secondsSince1970, kStart + 101 * 360);
}

TEST_F(TimerTest, FiresAtItsDueTimesInOrderWithOtherTimers) {
  std::vector<std::pair<char, double>> fired;
  auto second = Timer::scheduled(1, true, [&](Timer&) { fired.push_back({'s', now() - kStart}); });
  auto once = Timer::scheduled(2.5, false, [&](Timer&) { fired.push_back({'o', now() - kStart}); });
  advance(3);
  std::vector<std::pair<char, double>> expected{{'s', 1}, {'s', 2}, {'o', 2.5}, {'s', 3}};
  EXPECT_EQ(fired, expected);
  EXPECT_FALSE(once->isValid());
  EXPECT_TRUE(second->isValid());
}

TEST_F(TimerTest, ParkedInTheDistantFutureUntilMovedBack) {
  int fired = 0;
  auto timer = Timer::scheduled(60, true, [&](Timer&) { ++fired; });
  timer->setFireDate(Date::distantFuture());
  advance(3600);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(timer->isValid());
  timer->setFireDate(Date::now().addingTimeInterval(10));
  advance(10);
  EXPECT_EQ(fired, 1);
  advance(60);
  EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, InvalidateStopsAndReleasesTheAction) {
  auto owned = std::make_shared<int>(7);
  std::weak_ptr<int> watch = owned;
  int fired = 0;
  std::weak_ptr<Timer> weakTimer;
  {
    auto timer = Timer::scheduled(1, true, [&fired, owned](Timer&) { ++fired; });
    weakTimer = timer;
  }
  owned.reset();
  advance(2);
  EXPECT_EQ(fired, 2);
  ASSERT_FALSE(weakTimer.expired()) << "the run loop owns a scheduled timer";
  weakTimer.lock()->invalidate();
  EXPECT_TRUE(watch.expired());
  EXPECT_TRUE(weakTimer.expired());
  advance(5);
  EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, ActionMayInvalidateItsOwnTimer) {
  int fired = 0;
  Timer::scheduled(1, true, [&](Timer& timer) {
    if (++fired == 3) timer.invalidate();
  });
  advance(10);
  EXPECT_EQ(fired, 3);
  EXPECT_EQ(foundation::RunLoop::main().timerCount(), 0u);
}

TEST_F(TimerTest, FireRunsNowAndEndsAOneShot) {
  int fired = 0;
  auto once = Timer::scheduled(30, false, [&](Timer&) { ++fired; });
  once->fire();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(once->isValid());
  advance(60);
  EXPECT_EQ(fired, 1);

  auto repeating = Timer::scheduled(30, true, [&](Timer&) { ++fired; });
  repeating->fire();
  advance(30);
  EXPECT_EQ(fired, 3) << "fire() does not move a repeating timer's schedule";
}

TEST_F(TimerTest, ATimerScheduledByAQueueItemWaitsOnTheQueueThreadsLoopWhichNeverRuns) {
  auto queue = dispatch::Queue::serial("parse");
  int fired = 0;
  std::shared_ptr<Timer> timer;
  queue->async([&] { timer = Timer::scheduled(1, false, [&](Timer&) { ++fired; }); });
  dispatch::drainManual();
  advance(5);
  EXPECT_EQ(fired, 0) << "a worker thread runs no loop, and a manual item stands for one";
  EXPECT_EQ(foundation::RunLoop::main().timerCount(), 0u);
  timer->invalidate();
}

TEST_F(TimerTest, ZeroSecondOneShotRunsOnTheNextTurn) {
  bool fired = false;
  Timer::scheduled(0, false, [&](Timer&) { fired = true; });
  EXPECT_FALSE(fired);
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(fired);
}

}  // namespace
