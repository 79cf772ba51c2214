#include "servicecore/source/tcp/tool_pipes.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Wake-ups left over from earlier tests of this process.
void drainAll() {
  while (tool_select(0, 0) > 0) {
  }
  while (tool_1_select(0, 0) > 0) {
  }
  while (tool_call_select(0, 0) > 0) {
  }
}

TEST(ToolPipes, ZeroWaitReturnsAtOnce) {
  drainAll();
  EXPECT_EQ(tool_select(0, 0), 0);
  EXPECT_EQ(tool_1_select(0, 0), 0);
  EXPECT_EQ(tool_call_select(0, 0), 0);
}

TEST(ToolPipes, UnlimitedWaitEndsAtTheWakeUpAndDrainsIt) {
  drainAll();
  int woken = 0;
  std::thread waiter([&] { woken = tool_select(-1, 0); });
  EXPECT_EQ(tool_wakeup(), 4);  // "tool"
  waiter.join();
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(tool_select(0, 0), 0);
}

TEST(ToolPipes, EachPipeWakesOnlyItsOwnWaiter) {
  drainAll();
  EXPECT_EQ(tool_1_wakeup(), 6);     // "tool_1"
  EXPECT_EQ(tool_call_wakeup(), 9);  // "tool_call"
  EXPECT_EQ(tool_select(0, 0), 0);
  EXPECT_EQ(tool_1_select(0, 0), 1);
  EXPECT_EQ(tool_call_select(0, 0), 1);
  EXPECT_EQ(tool_1_select(0, 0), 0);
}

TEST(ToolPipes, WakeUpsOfAFullPipeAreDroppedWithoutBlocking) {
  drainAll();
  int refused = 0;
  for (int i = 0; i < 40000 && refused == 0; ++i) {
    if (tool_wakeup() < 0) ++refused;
  }
  EXPECT_EQ(refused, 1);
  int wakes = 0;
  while (tool_select(0, 0) > 0) ++wakes;
  EXPECT_GT(wakes, 1);  // at most 499 bytes per wait
  EXPECT_EQ(tool_select(0, 0), 0);
}

}  // namespace
