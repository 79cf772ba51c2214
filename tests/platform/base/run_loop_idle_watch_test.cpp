#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/idle_watch.h"
#include "platform/base/run_loop.h"

using foundation::RunLoop;

namespace {

// A watch on a pipe that notes each call the loop makes ('b'egin, 'r'eadable, 'e'nd) and the
// thread it came on.
class PipeWatch final : public foundation::IdleWatch {
 public:
  PipeWatch() { EXPECT_EQ(::pipe2(ends_, O_CLOEXEC | O_NONBLOCK), 0); }
  ~PipeWatch() override {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }

  // Runs on the loop's thread with the byte read.
  std::function<void(char)> onByte;

  void write(char byte) { EXPECT_EQ(::write(ends_[1], &byte, 1), 1); }

  std::string calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  bool awaitCalls(const std::string& expected) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return calls_ == expected; });
  }
  bool allOn(std::thread::id thread) {
    std::lock_guard lock(mutex_);
    return firstCaller_ == thread && !otherCallers_;
  }

  int beginIdleWait() override {
    note('b');
    return ends_[0];
  }
  void onIdleReadable() override {
    char byte = 0;
    EXPECT_EQ(::read(ends_[0], &byte, 1), 1);
    note('r');
    if (onByte) onByte(byte);
  }
  void endIdleWait() override { note('e'); }

 private:
  void note(char call) {
    std::lock_guard lock(mutex_);
    if (calls_.empty()) firstCaller_ = std::this_thread::get_id();
    otherCallers_ = otherCallers_ || firstCaller_ != std::this_thread::get_id();
    calls_ += call;
    changed_.notify_all();
  }

  int ends_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string calls_;
  std::thread::id firstCaller_;
  bool otherCallers_ = false;
};

// On the real clock, so that run() waits for as long as nothing happens.
class RunLoopIdleWatch : public ::testing::Test {
 protected:
  void TearDown() override {
    loop.removeIdleWatch(&watch);
    loop.resetForTest();
  }

  // From another thread: `step` drives the loop's run() to its end; a step that fails stops
  // the loop instead, so the test fails rather than hangs.
  void runWhile(const std::function<bool()>& step) {
    std::thread other([&] {
      if (!step()) loop.stop();
    });
    loop.run();
    other.join();
  }

  RunLoop& loop = RunLoop::main();
  PipeWatch watch;
};

TEST_F(RunLoopIdleWatch, ReadinessIsHandledOnTheLoopsThreadAndTheWaitGoesOnUntilSomethingIsPosted) {
  watch.onByte = [&](char byte) {
    if (byte == 's') loop.post([&] { loop.stop(); });
  };
  loop.addIdleWatch(&watch);
  runWhile([&] {
    if (!watch.awaitCalls("b")) return false;
    watch.write('x');  // half an answer: nothing for the loop to run
    if (!watch.awaitCalls("br")) return false;
    watch.write('s');
    return true;
  });
  EXPECT_EQ(watch.calls(), "brre") << "one wait, not ended by the first byte";
  EXPECT_TRUE(watch.allOn(std::this_thread::get_id()));
}

TEST_F(RunLoopIdleWatch, APostFromAnotherThreadEndsTheWait) {
  loop.addIdleWatch(&watch);
  runWhile([&] {
    if (!watch.awaitCalls("b")) return false;
    loop.post([&] { loop.stop(); });
    return true;
  });
  EXPECT_EQ(watch.calls(), "be");
}

TEST_F(RunLoopIdleWatch, RemovalFromAnotherThreadWaitsForTheWaitInTheWatchToEnd) {
  loop.addIdleWatch(&watch);
  std::string callsAtRemoval;
  runWhile([&] {
    if (!watch.awaitCalls("b")) return false;
    loop.removeIdleWatch(&watch);
    callsAtRemoval = watch.calls();
    loop.post([&] { loop.stop(); });
    return true;
  });
  EXPECT_EQ(callsAtRemoval, "be");
  EXPECT_EQ(watch.calls(), "be") << "not called after its removal";
}

}  // namespace
