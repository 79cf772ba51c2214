// Message sync against a service that misbehaves as real ones do, through the whole road: the
// loopback service announces a version 2^40 ahead in each of the ways a client can learn of one,
// and answers for versions it does not hold in each of the ways services do (580005, 200 without
// them, 200 with its next messages instead); and a backlog larger than the request guard's
// minute. The figures (sync requests, seconds to the last delivery) are recorded as properties.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "tests/KRTiPhoneSDK/message_fixture.h"

namespace {

using SyncGaps = loopback::LoopbackCommService::SyncGaps;

constexpr uint64_t kFar = uint64_t{1} << 40;

class MessageSync : public MessageTest {
 protected:
  // Drives the road until `done`, moving the virtual clock on by `step` only when nothing moved
  // for a moment of real time (no frame reached the service, no message the app): virtual time
  // then counts the client's own waits (pauses, the guard's minutes), not the machine's speed.
  // Bounded at 60 s of real time.
  bool driveIdle(const std::function<bool()>& done, double step = 0.25) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t frames = 0;
    std::size_t arrivals = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (h().pumpUntil(done, 0.02)) return true;
      const std::size_t nowFrames = service_->counts().frames;
      const std::size_t nowArrivals = listener_->arrivals.size();
      if (nowFrames == frames && nowArrivals == arrivals) h().advance(step);
      frames = nowFrames;
      arrivals = nowArrivals;
    }
    return done();
  }
  // Pumps, without moving the clock, until no message has reached the app for half a second.
  void untilStill() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::size_t arrivals = listener_->arrivals.size();
    int still = 0;
    while (still < 5 && std::chrono::steady_clock::now() < deadline) {
      h().pumpUntil([] { return false; }, 0.1);
      still = listener_->arrivals.size() == arrivals ? still + 1 : 0;
      arrivals = listener_->arrivals.size();
    }
  }
  std::size_t syncRequestsSeen() const {
    std::size_t count = 0;
    for (const auto& frame : service_->frames()) {
      if (frame.decoded && frame.envelope.type() == qvproto::kSyncMessageType) ++count;
    }
    return count;
  }
  void deliverTexts(int first, int last) {
    for (int i = first; i <= last; ++i) comm_->deliver(kPeer, kAccount, "m" + std::to_string(i));
  }
  static std::vector<std::string> texts(int first, int last) {
    std::vector<std::string> all;
    for (int i = first; i <= last; ++i) all.push_back("m" + std::to_string(i));
    return all;
  }
};

// How a client learns of a version 2^40 ahead, and how the service answers for versions it does
// not hold.
enum class Announced { kPush, kNotice, kLoginAnswer, kSyncAnswer };
struct FarCase {
  const char* name;
  Announced announced;
  SyncGaps gaps;
};

class FarVersion : public MessageSync, public ::testing::WithParamInterface<FarCase> {};

// Every real message arrives once and in order within seconds, with a handful of sync requests;
// what comes later comes live.
TEST_P(FarVersion, CostsAFewRequestsAndSecondsAndEveryRealMessageArrivesOnceInOrder) {
  const FarCase& c = GetParam();
  comm_->answerSyncGaps(c.gaps);
  comm_->announceByNotice(c.announced == Announced::kNotice);
  double start = 0;
  std::size_t syncsBefore = 0;
  const auto startClock = [&] {
    start = h().now();
    syncsBefore = syncRequestsSeen();
  };
  if (c.announced == Announced::kLoginAnswer) {
    // The service says its newest version is 2^40; its messages are numbered from 1.
    comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) {
      answer.set_version(kFar);
      answer.clear_historyver();
    });
    startClock();
    logIn();
    deliverTexts(1, 12);
  } else if (c.announced == Announced::kSyncAnswer) {
    // Five messages, then its numbering jumps; its login answer counts messages instead.
    deliverTexts(1, 5);
    comm_->numberNextFrom(kAccount, kFar + 6);
    deliverTexts(6, 12);
    comm_->fillLoginAnswers([](const std::string&, UserAuthRespInner& answer) { answer.set_version(12); });
    startClock();
    logIn();
  } else {
    logIn();
    deliverTexts(1, 5);
    ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() == 5; }));
    startClock();
    comm_->numberNextFrom(kAccount, kFar + 6);
    deliverTexts(6, 12);
  }
  // Until the last message and the end of the offline phase (which waits for the far version
  // when a login answer announced it).
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= 12 && !facade().isHaveHistory(); }));
  const double seconds = h().now() - start;
  const std::size_t syncs = syncRequestsSeen() - syncsBefore;
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 12));
  EXPECT_LE(syncs, 8u);
  EXPECT_LE(seconds, 15.0);
  RecordProperty("sync_requests", static_cast<int>(syncs));
  RecordProperty("tenths_of_seconds_to_last_delivery", static_cast<int>(seconds * 10));
  for (const uint64_t told : listener_->offlineCounts) EXPECT_LE(told, QVDevice::kOfflineHistoryMax);
  // A page of gaps at most, and the delivered rows kept below the delivery position.
  EXPECT_LE(QVMsgVersionDBManager::sharedInstance()->getMessageCount(),
            static_cast<int64_t>(QVMsgVersionDBManager::kGapPage + 100 + QVMsgVersionDBManager::kTrimStep));

  deliverTexts(13, 13);
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= 13; }));
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, 13));
  EXPECT_EQ(listener_->liveTexts().back(), "m13");
  EXPECT_LE(listener_->completions.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Announcements, FarVersion,
    ::testing::Values(FarCase{"PushNotAvailable", Announced::kPush, SyncGaps::kNotAvailable},
                      FarCase{"PushLeftOut", Announced::kPush, SyncGaps::kLeaveOut},
                      FarCase{"PushNextInstead", Announced::kPush, SyncGaps::kNextInstead},
                      FarCase{"NoticeNotAvailable", Announced::kNotice, SyncGaps::kNotAvailable},
                      FarCase{"NoticeLeftOut", Announced::kNotice, SyncGaps::kLeaveOut},
                      FarCase{"NoticeNextInstead", Announced::kNotice, SyncGaps::kNextInstead},
                      FarCase{"LoginAnswerNotAvailable", Announced::kLoginAnswer, SyncGaps::kNotAvailable},
                      FarCase{"LoginAnswerLeftOut", Announced::kLoginAnswer, SyncGaps::kLeaveOut},
                      FarCase{"LoginAnswerNextInstead", Announced::kLoginAnswer, SyncGaps::kNextInstead},
                      FarCase{"SyncAnswerNextInstead", Announced::kSyncAnswer, SyncGaps::kNextInstead}),
    [](const ::testing::TestParamInfo<FarCase>& info) { return std::string(info.param.name); });

// 3,500 messages wait at login: the sync spends its share of the guard's minute and waits for
// the next one, while the user's send and logout go out at once; the messages come once and in
// order, over a second login.
TEST_F(MessageSync, TheUsersRequestsGoOutDuringABacklogLargerThanTheGuardsMinute) {
  constexpr int kBacklog = 3500;
  deliverTexts(1, kBacklog);
  const double start = h().now();
  logIn();
  untilStill();
  const std::size_t beforeSend = listener_->arrivals.size();
  EXPECT_LT(beforeSend, static_cast<std::size_t>(kBacklog)) << "the sync waits for the guard's next minute";
  EXPECT_GT(beforeSend, 1000u);

  std::vector<SendResult> sent;
  facade().messageManagerImp()->sendMessage(textTo(kPeer, "hello"), {}, into(sent));
  ASSERT_TRUE(h().pumpUntil([&] { return !sent.empty(); }, 30)) << "without the clock moving";
  EXPECT_EQ(sent.at(0).code, 200);
  std::vector<int64_t> logouts;
  facade().logout([&logouts](const QVError& error) { logouts.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return !logouts.empty(); }, 30));
  EXPECT_EQ(logouts.at(0), 200);

  // The rest after a second login, as offline messages.
  settle();
  const std::size_t syncsBefore = syncRequestsSeen();
  logIn();
  ASSERT_TRUE(driveIdle([&] { return listener_->arrivals.size() >= static_cast<std::size_t>(kBacklog); }));
  RecordProperty("backlog: sync requests", static_cast<int>(syncRequestsSeen()));
  RecordProperty("backlog: seconds to the last delivery", static_cast<int>(h().now() - start));
  settle();
  EXPECT_EQ(listener_->arrivalTexts(), texts(1, kBacklog));
  EXPECT_LE(syncRequestsSeen() - syncsBefore, static_cast<std::size_t>(kBacklog / 10 + 10));
}

}  // namespace
