#include "platform/net/telephony.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/base/dispatch.h"
#include "platform/foundation/shared.h"

namespace {

using net::CallCenter;
using net::PhoneCallState;

class Telephony : public ::testing::Test {
 protected:
  void SetUp() override { dispatch::setManual(true); }
  void TearDown() override {
    dispatch::resetForTest();
    dispatch::setManual(false);
    foundation::resetShared();
  }
};

TEST_F(Telephony, TheRadioTechnologyIsWhatTheTestSet) {
  auto info = foundation::make<net::TelephonyNetworkInfo>();
  EXPECT_EQ(info->currentRadioAccessTechnology(), "");
  net::TelephonyNetworkInfo::setRadioAccessTechnologyForTest(net::radio::kLTE);
  EXPECT_EQ(info->currentRadioAccessTechnology(), "LTE");
}

TEST_F(Telephony, CallChangesReachEveryLiveCentreOnTheGlobalQueue) {
  std::vector<std::string> heard;
  auto centre = foundation::make<CallCenter>();
  auto gone = foundation::make<CallCenter>();
  centre->setCallEventHandler([&heard](const net::PhoneCall& call) {
    heard.push_back(call.callId + (call.state == PhoneCallState::Disconnected ? " ended" : " active"));
  });
  centre->setCallEventHandler([&heard](const net::PhoneCall& call) { heard.push_back("again " + call.callId); });
  gone->setCallEventHandler([&heard](const net::PhoneCall&) { heard.push_back("gone"); });

  CallCenter::simulateCall({"c1", PhoneCallState::Incoming});
  gone.reset();
  CallCenter::simulateCall({"c1", PhoneCallState::Disconnected});
  EXPECT_TRUE(heard.empty()) << "queued, not yet run";
  dispatch::drainManual();
  EXPECT_EQ(heard, (std::vector<std::string>{"again c1", "again c1"}));
}

}  // namespace
