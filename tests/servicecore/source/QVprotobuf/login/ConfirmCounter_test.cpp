#include "servicecore/source/QVprotobuf/login/ConfirmCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using qvproto::ConfirmCounter;

// One received report, or the acknowledgement going on the queue.
enum class Event { Notice, Pushed, Sync, Queued };

struct Step {
  Event event;
  int errorCode = 200;
  uint32_t messages = 0;
  bool due = false;
  uint64_t countAfter = 0;
};

struct Script {
  const char* name;
  uint32_t threshold;
  std::vector<Step> steps;
};

std::vector<Step> pushes(int n, uint64_t from) {
  std::vector<Step> steps;
  for (int i = 1; i <= n; ++i) steps.push_back({Event::Pushed, 200, 0, false, from + i});
  return steps;
}

TEST(ConfirmCounter, Scripts) {
  auto tenPushes = pushes(9, 0);
  tenPushes.push_back({Event::Pushed, 200, 0, true, 10});
  tenPushes.push_back({Event::Queued, 0, 0, false, 0});
  tenPushes.push_back({Event::Notice, 0, 0, false, 1});

  const Script scripts[] = {
      {"ten single pushes make one acknowledgement", 10, tenPushes},
      {"a sync of 25 on an empty counter",
       10,
       {{Event::Sync, 200, 25, true, 25}, {Event::Queued, 0, 0, false, 0}}},
      {"syncs without messages or with an error do not count",
       10,
       {{Event::Sync, 200, 0, false, 0},
        {Event::Sync, 171142, 5, false, 0},
        {Event::Sync, 171137, 5, false, 0},
        {Event::Notice, 0, 0, false, 1}}},
      {"a failed acknowledgement keeps the count and retries on the next message",
       2,
       {{Event::Notice, 0, 0, false, 1}, {Event::Pushed, 0, 0, true, 2}, {Event::Pushed, 0, 0, true, 3},
        {Event::Queued, 0, 0, false, 0}}},
      {"threshold 0 acknowledges every message",
       0,
       {{Event::Notice, 0, 0, true, 1}, {Event::Queued, 0, 0, false, 0}, {Event::Sync, 200, 0, false, 0},
        {Event::Pushed, 0, 0, true, 1}}},
  };
  for (const auto& script : scripts) {
    SCOPED_TRACE(script.name);
    ConfirmCounter counter;
    EXPECT_EQ(counter.threshold(), 10u);
    counter.setThreshold(script.threshold);
    int index = 0;
    for (const auto& step : script.steps) {
      SCOPED_TRACE(index++);
      bool due = false;
      switch (step.event) {
        case Event::Notice: due = counter.addNotice(); break;
        case Event::Pushed: due = counter.addPushedMessage(); break;
        case Event::Sync: due = counter.addSyncResult(step.errorCode, step.messages); break;
        case Event::Queued: counter.confirmationQueued(); break;
      }
      EXPECT_EQ(due, step.due);
      EXPECT_EQ(counter.count(), step.countAfter);
    }
  }
}

}  // namespace
