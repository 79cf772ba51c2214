/*
 * Checks the core's helpers for time, file names, threads, mutexes and sleeping against fixed
 * expected results. The tests run inside CoreTest's world, so the times they expect are worked out
 * from kStart plus whatever they add to clock_. Threads hand their results back through atomics on
 * the test's own stack, which is why a test has to join its thread or wait for its last write
 * before it returns.
 */
#include "servicecore/source/common.h"

#include <atomic>
#include <cstring>
#include <thread>

#include "tests/servicecore/source/core_fixture.h"

namespace {

class CommonTest : public CoreTest {};

TEST_F(CommonTest, TimeOfDayInMillisecondsTruncatesTheMicroseconds) {
  // One microsecond short of the next second: 999999 / 1000 gives 999 when truncated, while
  // rounding would give 1000 and carry into the seconds.
  clock_->advance(0.999999);
  TimeOfDay split;
  EXPECT_EQ(GetTimeOfDayMs(&split), static_cast<uint64_t>(kStart) * 1000 + 999);
  EXPECT_EQ(split.seconds, static_cast<int32_t>(kStart));
  EXPECT_EQ(split.microseconds, 999999);
  EXPECT_EQ(GetTimeOfDayMs(), static_cast<uint64_t>(kStart) * 1000 + 999);
}

TEST_F(CommonTest, TimeStampTextIsFourteenDigitsOfLocalTime) {
  // 2024-03-05 07:08:09 UTC.
  clock_->advance(1709622489.0 - kStart);
  char text[15];
  // The buffer holds exactly 14 digits and the terminator. Filling it with 'z' first makes a
  // terminator that was not written show up in the comparison.
  std::memset(text, 'z', sizeof text);
  GetTimeStampText(text);
  EXPECT_STREQ(text, "20240305070809");
}

TEST_F(CommonTest, FileBaseNames) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/var/log/sdk.log", "sdk.log"},
      {"sdk.log", "sdk.log"},
      {"/var/log/", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    char name[32];
    std::memset(name, 'z', sizeof name);
    EXPECT_EQ(GetFileBaseName(name, c.path, sizeof name), name);
    EXPECT_STREQ(name, c.name);
    EXPECT_EQ(name[sizeof name - 1], '\0') << "the rest is filled with zeros";
  }
}

TEST_F(CommonTest, AFileNameThatFillsTheDestinationIsNotTerminated) {
  char name[4];
  GetFileBaseName(name, "/x/abcdef", sizeof name);
  // Compared by length, because the four bytes hold no terminator and reading them as a C string
  // would run past the array.
  EXPECT_EQ(std::string(name, sizeof name), "abcd");
}

TEST_F(CommonTest, WorkerThreadsRunAndAreJoined) {
  std::atomic<int> ran{0};
  const QVThread thread = CreateWorkerThread(
      &ran,
      [](void* argument) -> void* {
        static_cast<std::atomic<int>*>(argument)->fetch_add(1);
        return nullptr;
      },
      0);
  ASSERT_NE(thread, QVThread{});
  EXPECT_EQ(JoinWorkerThread(thread), 0);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_EQ(JoinWorkerThread(QVThread{}), 0);
}

// A thread that stops its own owner joins itself: it is detached, not left joinable for ever.
TEST_F(CommonTest, AWorkerThreadJoiningItselfIsDetached) {
  struct Seen {
    std::atomic<int> joined{-1};
    std::atomic<int> detachState{-1};
    std::atomic<bool> done{false};
  } seen;
  const QVThread thread = CreateWorkerThread(
      &seen,
      [](void* argument) -> void* {
        auto& result = *static_cast<Seen*>(argument);
        result.joined = JoinWorkerThread(pthread_self());
        pthread_attr_t attributes;
        int state = -1;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
          pthread_attr_getdetachstate(&attributes, &state);
          pthread_attr_destroy(&attributes);
        }
        result.detachState = state;
        // Written last: the test may return and end the life of seen as soon as it reads true, so
        // the thread must not touch result after this.
        result.done = true;
        return nullptr;
      },
      0);
  ASSERT_NE(thread, QVThread{});
  while (!seen.done.load()) std::this_thread::yield();
  EXPECT_EQ(seen.joined.load(), 0);
  EXPECT_EQ(seen.detachState.load(), PTHREAD_CREATE_DETACHED);
}

TEST_F(CommonTest, MutexWrappersLockAndUnlock) {
  QVMutex mutex;
  ASSERT_EQ(MutexInit(&mutex), 0);
  EXPECT_EQ(MutexLock(&mutex), 0);
  EXPECT_EQ(MutexUnlock(&mutex), 0);
  EXPECT_EQ(MutexDestroy(&mutex), 0);
}

TEST_F(CommonTest, SleepingFollowsTheProcessClock) {
  std::atomic<bool> woke{false};
  std::thread sleeper([&] {
    EXPECT_EQ(SleepMicroseconds(100000), 0);
    woke = true;
  });
  // The sleeper may not have started waiting yet, so time moves in steps of 0.01 s until it wakes;
  // a sleep of 0.1 s takes about ten of them.
  ASSERT_TRUE(eventually([&] {
    clock_->advance(0.01);
    return woke.load();
  }));
  sleeper.join();
  // The small tolerance absorbs the rounding error of adding 0.01 repeatedly in floating point.
  EXPECT_GE(clock_->now() - kStart, 0.1 - 1e-6);
}

}  // namespace
