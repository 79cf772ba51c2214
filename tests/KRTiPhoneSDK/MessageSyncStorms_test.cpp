// Storms of version notices far apart, each naming a message whose push was lost: each costs the
// walk what a message at its version costs (its near sweep and the crossing below it), so that a
// virtual hour of sync delivers about as many messages whatever the storm's size, past the cap on
// the versions kept as said to exist too (lowered here, so that a storm past it stays small), and
// nothing stalls it.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/KRTiPhoneSDK/sync_fixture.h"

namespace {

constexpr double kHour = 3600;

class NoticeStorm : public MessageSync, public ::testing::WithParamInterface<uint64_t> {
 protected:
  // Logs `account` in on the facade, its own store and local version, and brings it its first
  // five messages.
  void logInFresh(const std::string& account) {
    const std::string token = account + "-token";
    comm_->addAccount(account, token);
    ASSERT_NO_FATAL_FAILURE(logInAs(account, token));
    const std::size_t before = listener_->arrivals.size();
    for (int i = 1; i <= 5; ++i) comm_->deliver(kPeer, account, "m" + std::to_string(i));
    ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == before + 5; }));
  }

  // `count` messages `apart` versions apart above the account's fifth, their pushes lost, each
  // announced by a notice; then a virtual hour of sync. How many it delivered.
  std::size_t deliveredInAnHour(const std::string& account, std::size_t count, uint64_t apart) {
    logInFresh(account);
    comm_->losePushes(true);
    std::vector<uint64_t> versions;
    for (std::size_t i = 1; i <= count; ++i) {
      versions.push_back(apart * i);
      comm_->numberNextFrom(account, versions.back());
      comm_->deliver(kPeer, account, "s" + std::to_string(i));
    }
    comm_->losePushes(false);
    const std::size_t before = listener_->arrivals.size();
    for (const uint64_t version : versions) EXPECT_TRUE(comm_->announceNewest(account, version));
    const double start = h().now();
    EXPECT_TRUE(driveIdle([&] { return h().now() - start >= kHour; }, 1.0, 240));
    untilStill();
    expectRequestsKeepTheRule(syncAnswersBeforeTheLastLogin());
    return listener_->arrivals.size() - before;
  }
};

TEST_P(NoticeStorm, AnHourDeliversAsManyWhateverItsSize) {
  constexpr std::size_t kCap = 1024;
  const uint64_t apart = GetParam();
  comm_->answerSyncGaps(loopback::LoopbackCommService::SyncGaps::kNotAvailable);
  lowerTheKnownVersionsCap(kCap);
  const std::size_t few = deliveredInAnHour("few", 1000, apart);
  const std::size_t more = deliveredInAnHour("more", 1100, apart);
  const std::size_t many = deliveredInAnHour("many", 10000, apart);
  RecordProperty("delivered_of_1000", static_cast<int>(few));
  RecordProperty("delivered_of_1100", static_cast<int>(more));
  RecordProperty("delivered_of_10000", static_cast<int>(many));
  ASSERT_GE(few, 10u) << "an hour crosses a dozen stretches and more";
  EXPECT_NEAR(static_cast<double>(more), static_cast<double>(few), 0.2 * static_cast<double>(few));
  EXPECT_NEAR(static_cast<double>(many), static_cast<double>(few), 0.2 * static_cast<double>(few));
}

INSTANTIATE_TEST_SUITE_P(Apart, NoticeStorm, ::testing::Values(uint64_t{1'000'000}, uint64_t{1} << 40),
                         [](const ::testing::TestParamInfo<uint64_t>& info) {
                           return info.param == 1'000'000 ? std::string("AMillion") : std::string("TwoToThe40");
                         });

}  // namespace
