#include "platform/services/local_notifications.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/foundation/shared.h"
#include "tests/platform/base/virtual_time_fixture.h"

namespace {

using services::LocalNotification;
using services::LocalNotifications;

class LocalSchedule : public VirtualTime {
 protected:
  void SetUp() override {
    VirtualTime::SetUp();
    schedule().onFire = [this](const LocalNotification& n) {
      fired_.push_back(n.alertBody + "@" + std::to_string(static_cast<long long>(now() - kStart)));
    };
  }
  void TearDown() override {
    foundation::resetShared();
    VirtualTime::TearDown();
  }

  static LocalNotifications& schedule() { return LocalNotifications::shared(); }

  std::uint64_t add(const std::string& body, double after, foundation::Value userInfo = {}) {
    return schedule().schedule({.fireDate = foundation::Date::since1970(kStart + after),
                                .timeZone = "Asia/Shanghai",
                                .alertBody = body,
                                .badge = 1,
                                .soundName = services::kDefaultSoundName,
                                .userInfo = std::move(userInfo)});
  }

  std::vector<std::string> fired_;
};

TEST_F(LocalSchedule, EachFiresOnceAtItsDateAndLeavesTheSchedule) {
  add("day 3", 259200);
  add("sign in", 7200, {{"KeyHouseID", "12"}});
  add("day 1", 86400);
  ASSERT_EQ(schedule().scheduled().size(), 3u);
  EXPECT_EQ(schedule().scheduled()[1].userInfo, (foundation::Value{{"KeyHouseID", "12"}}));
  EXPECT_EQ(schedule().scheduled()[1].soundName, "default");

  advance(7199);
  EXPECT_TRUE(fired_.empty());
  advance(1);
  EXPECT_EQ(fired_, (std::vector<std::string>{"sign in@7200"}));
  EXPECT_EQ(schedule().scheduled().size(), 2u);
  advance(300000);
  EXPECT_EQ(fired_, (std::vector<std::string>{"sign in@7200", "day 1@86400", "day 3@259200"}));
  EXPECT_TRUE(schedule().scheduled().empty());
}

TEST_F(LocalSchedule, CancelledOnesNeverFire) {
  add("kept", 10);
  const auto dropped = add("dropped", 10);
  schedule().cancel(dropped);
  schedule().cancel(dropped);
  ASSERT_EQ(schedule().scheduled().size(), 1u);
  EXPECT_EQ(schedule().scheduled()[0].alertBody, "kept");
  add("late", 20);
  advance(15);
  schedule().cancelAll();
  advance(100);
  EXPECT_EQ(fired_, (std::vector<std::string>{"kept@10"}));
}

TEST_F(LocalSchedule, APastDateFiresOnTheNextTurn) {
  add("overdue", -60);
  EXPECT_TRUE(fired_.empty());
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_EQ(fired_, (std::vector<std::string>{"overdue@0"}));
}

TEST_F(LocalSchedule, AResetDropsTheScheduleWithItsTimers) {
  add("before reset", 10);
  foundation::resetShared();
  EXPECT_TRUE(schedule().scheduled().empty());
  advance(20);
  EXPECT_TRUE(fired_.empty()) << "the dropped schedule's timer must not fire";
}

}  // namespace
