#include "platform/net/reachability.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/run_loop.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"

namespace {

using net::Reachability;
using net::ReachabilityStatus;

class ReachabilityMonitor : public ::testing::Test {
 protected:
  void SetUp() override {
    observation_ = foundation::NotificationCenter::defaultCenter().observe(
        net::kReachabilityChangedNotification, [this](const foundation::Notification& notice) {
          senders_.push_back(notice.sender.get());
          statuses_.push_back(std::dynamic_pointer_cast<Reachability>(notice.sender)->currentStatus());
        });
  }
  void TearDown() override {
    foundation::RunLoop::main().resetForTest();
    foundation::resetShared();
  }

  foundation::Observation observation_;
  std::vector<const void*> senders_;
  std::vector<ReachabilityStatus> statuses_;
};

TEST_F(ReachabilityMonitor, AStartedMonitorPostsEachChangeOnTheMainLoop) {
  auto monitor = Reachability::forInternetConnection();
  EXPECT_EQ(monitor->currentStatus(), ReachabilityStatus::ViaWiFi);
  Reachability::simulateStatus(ReachabilityStatus::NotReachable);
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(senders_.empty()) << "not started";

  monitor->startNotifier();
  monitor->startNotifier();  // once is enough
  Reachability::simulateStatus(ReachabilityStatus::ViaCellular);
  EXPECT_TRUE(senders_.empty()) << "posted, not yet run";
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_EQ(senders_, std::vector<const void*>{monitor.get()});
  EXPECT_EQ(statuses_, std::vector<ReachabilityStatus>{ReachabilityStatus::ViaCellular});
}

TEST_F(ReachabilityMonitor, AStoppedOrReleasedMonitorSaysNothingMore) {
  auto stopped = Reachability::forInternetConnection();
  auto released = Reachability::forInternetConnection();
  stopped->startNotifier();
  released->startNotifier();
  Reachability::simulateStatus(ReachabilityStatus::NotReachable);
  stopped->stopNotifier();
  released.reset();
  foundation::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(senders_.empty());
  EXPECT_FALSE(stopped->isNotifying());
}

}  // namespace
