// One identity at a time: the client is the account of the login the core took, a switch of
// account never lets one account's messages reach the other's session or store, and each login
// and logout asked ends with one result, the last saying what happened.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "platform/foundation/files.h"
#include "platform/foundation/user_defaults.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "tests/KRTiPhoneSDK/sync_fixture.h"

namespace {

using SyncGaps = loopback::LoopbackCommService::SyncGaps;

constexpr char kOtherToken[] = "bob-token";

class AccountSwitch : public MessageSync {
 protected:
  static std::string keyOf(const std::string& account) { return std::string(kAppId) + "#" + account; }
  // A completion that adds the code it gets to `codes`.
  static QVDevice::Completion into(std::vector<int64_t>& codes) {
    return [&codes](const QVError& error) { codes.push_back(error.errorCode()); };
  }

  // m1-m5 delivered to kAccount, logged in.
  void fiveDelivered() {
    comm_->answerSyncGaps(SyncGaps::kNotAvailable);
    logIn();
    deliverTexts(1, 5);
    ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
  }

  // The clock runs `seconds` while the client does what it does.
  void runFor(double seconds) {
    const double end = h().now() + seconds;
    ASSERT_TRUE(driveIdle([&] { return h().now() >= end; }));
  }

  // Each message up to m`last` was handed over once, in order.
  void expectEachOnce(uint64_t last) {
    ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= last && !facade().isHaveHistory(); }, 1.0, 120));
    settle();
    EXPECT_EQ(listener_->arrivalTexts(), texts(1, last));
  }
};

// kAccount logs in again and the answer is slow; meanwhile the app asks for another account,
// which the core refuses (a login is pending). Nothing of the client changes: when the answer
// comes, it is kAccount's, each of its messages is handed over once, none is written where the
// other account's are kept, and the other account's own login later hands over nothing of it.
TEST_F(AccountSwitch, AnotherAccountsRefusedLoginLeavesTheIdentityAsItWas) {
  ASSERT_NO_FATAL_FAILURE(fiveDelivered());
  comm_->holdLoginAnswers(true);
  std::vector<int64_t> own;
  std::vector<int64_t> other;
  facade().login(loginInfo(), into(own));
  ASSERT_TRUE(h().pumpUntil([&] { return comm_->logins().size() == 2; }, 10));
  facade().login(loginInfo(kPeer, kOtherToken), into(other));
  ASSERT_TRUE(driveIdle([&] { return !other.empty(); }));
  EXPECT_EQ(other, std::vector<int64_t>{171143});
  EXPECT_EQ(facade().username(), kAccount);
  EXPECT_EQ(facade().versionKey(), keyOf(kAccount));
  EXPECT_EQ(QVMsgVersionDBManager::sharedInstance()->versionKey(), keyOf(kAccount));

  deliverTexts(6, 7);
  runFor(5);
  comm_->holdLoginAnswers(false);
  ASSERT_TRUE(h().pumpUntil([&] { return !own.empty(); }, 10));
  EXPECT_EQ(own, std::vector<int64_t>{200});
  expectEachOnce(7);
  EXPECT_EQ(facade().username(), kAccount);
  EXPECT_EQ(facade().versionKey(), keyOf(kAccount));
  const std::string otherStore =
      QVMsgVersionDBManager::directoryForKey(keyOf(kPeer)) + "/" + QVMsgVersionDBManager::kFileName;
  EXPECT_FALSE(foundation::files::exists(otherStore)) << "nothing written where the other account's are kept";
  EXPECT_EQ(foundation::UserDefaults::standard().object(keyOf(kPeer) + "_curversion"), foundation::Value());

  ASSERT_NO_FATAL_FAILURE(logInAs(kPeer, kOtherToken));
  runFor(5);
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 7)) << "nothing of kAccount's under the other account";
}

// kAccount logs out and another account logs in at once, the logout's answer prompt or held by
// the service. The logout ends kAccount's session at the service before the login is taken:
// what is sent to kAccount then reaches neither the other account's session nor its app, and
// kAccount's next login gets it once.
class LogoutThenAnotherLogin : public AccountSwitch, public ::testing::WithParamInterface<bool> {};

TEST_P(LogoutThenAnotherLogin, NothingOfTheLoggedOutAccountReachesTheNextSession) {
  const bool held = GetParam();
  ASSERT_NO_FATAL_FAILURE(fiveDelivered());
  comm_->holdLogouts(held);
  std::vector<int64_t> logouts;
  std::vector<int64_t> logins;
  facade().logout(into(logouts));
  facade().login(loginInfo(kPeer, kOtherToken), into(logins));
  ASSERT_TRUE(driveIdle([&] { return !logins.empty(); }));
  EXPECT_EQ(logins, std::vector<int64_t>{200});
  comm_->holdLogouts(false);
  ASSERT_TRUE(driveIdle([&] { return !logouts.empty(); }));
  settle();
  EXPECT_EQ(logouts, std::vector<int64_t>{171141}) << "the login took its place";
  EXPECT_EQ(facade().username(), kPeer);
  EXPECT_TRUE(facade().isRegisted());
  EXPECT_EQ(framesOf(qvproto::kLogoutType), 1u) << "the logout reached the service";
  EXPECT_FALSE(comm_->announceNewest(kAccount)) << "kAccount's session ended";

  deliverTexts(6, 7);
  runFor(10);
  EXPECT_EQ(listener_->arrivals.size(), 5u) << "nothing sent to kAccount under the other account";

  logIn();
  expectEachOnce(7);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogoutThenAnotherLogin, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "LogoutHeld" : "LogoutAnswered";
                         });

// Logout, login, logout, login asked at once, the logouts' answers prompt or held by the service,
// of kAccount alone or with another account's login between. Each completion is called once,
// each replaced request with 171141, and the last login's says what happened: 200, and the client
// is logged in as its account and delivers, each message once.
struct AtOnceCase {
  std::string name;
  bool held;
  bool anotherAccountBetween;
  friend void PrintTo(const AtOnceCase& c, std::ostream* out) { *out << c.name; }
};

class AtOnce : public AccountSwitch, public ::testing::WithParamInterface<AtOnceCase> {};

TEST_P(AtOnce, EachCompletionOnceAndTheLastSaysWhatHappened) {
  const AtOnceCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(fiveDelivered());
  comm_->holdLogouts(c.held);
  std::vector<int64_t> logout1;
  std::vector<int64_t> login1;
  std::vector<int64_t> logout2;
  std::vector<int64_t> login2;
  facade().logout(into(logout1));
  facade().login(c.anotherAccountBetween ? loginInfo(kPeer, kOtherToken) : loginInfo(), into(login1));
  facade().logout(into(logout2));
  facade().login(loginInfo(), into(login2));
  const auto allDone = [&] { return !logout1.empty() && !login1.empty() && !logout2.empty() && !login2.empty(); };
  ASSERT_TRUE(driveIdle([&] { return !login2.empty(); }));
  comm_->holdLogouts(false);
  ASSERT_TRUE(driveIdle(allDone));
  runFor(5);
  EXPECT_EQ(logout1, std::vector<int64_t>{171141});
  EXPECT_EQ(login1, std::vector<int64_t>{171141});
  EXPECT_EQ(logout2, std::vector<int64_t>{171141});
  EXPECT_EQ(login2, std::vector<int64_t>{200});
  EXPECT_TRUE(facade().isRegisted());
  EXPECT_EQ(facade().username(), kAccount);
  EXPECT_EQ(facade().versionKey(), keyOf(kAccount));

  deliverTexts(6, 7);
  expectEachOnce(7);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtOnce,
                         ::testing::Values(AtOnceCase{"LogoutsAnswered", false, false},
                                           AtOnceCase{"LogoutsHeld", true, false},
                                           AtOnceCase{"AnotherAccountBetweenLogoutsAnswered", false, true},
                                           AtOnceCase{"AnotherAccountBetweenLogoutsHeld", true, true}),
                         [](const ::testing::TestParamInfo<AtOnceCase>& info) { return info.param.name; });

}  // namespace
