#include "tests/KRTiPhoneSDK/sync_fixture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "KRTiPhoneSDK/QVSyncWalk.h"
#include "platform/base/run_loop.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/SyncMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/servicecore.h"

std::string syncGapsName(loopback::LoopbackCommService::SyncGaps gaps) {
  using SyncGaps = loopback::LoopbackCommService::SyncGaps;
  switch (gaps) {
    case SyncGaps::kNotAvailable:
      return "NotAvailable";
    case SyncGaps::kLeaveOut:
      return "LeftOut";
    case SyncGaps::kNextInstead:
      return "NextInstead";
  }
  return "";
}

bool MessageSync::driveIdle(const std::function<bool()>& done, double step, int seconds) {
  // How long the client, with nothing scheduled, may still wait for what the service sends.
  constexpr double kTraffic = 0.05;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    h().runUntilIdle();
    if (done()) return true;
    double roomOpensAt = 0;
    switch (syncUnderWay(done, &roomOpensAt)) {
      case SyncOut::kAnswered:
        break;
      case SyncOut::kHeld:
        advanceTo(roomOpensAt);
        break;
      case SyncOut::kNone: {
        const std::size_t arrived = listener_->arrivals.size();
        const auto moved = [&] {
          return done() || !QVShareData::sharedInstance()->syncMessageVerRequest().empty() ||
                 listener_->arrivals.size() != arrived;
        };
        if (const auto due = foundation::RunLoop::main().nextDueTime()) {
          h().advance(std::max(*due - h().now(), 0.0));
        } else if (!h().pumpUntil(moved, kTraffic)) {
          // Nothing scheduled and nothing on its way: time passes.
          h().advance(step);
        }
        break;
      }
    }
  }
  return done();
}

MessageSync::SyncOut MessageSync::syncUnderWay(const std::function<bool()>& done, double* roomOpensAt) {
  const auto registry = QVShareData::sharedInstance();
  const auto out = registry->syncMessageVerRequest();
  if (out.empty()) return SyncOut::kNone;
  const uint32_t clientNo = out.begin()->first;
  const auto taken = [&] { return done() || !registry->syncMessageVerRequest().contains(clientNo); };
  const QVserviceManage* core = qvcore_service_manage();
  const auto heldUntil = [&] { return core ? core->HeldForRoomUntil(clientNo) : std::nullopt; };
  // Unless the guard holds it, the request is on its way: in the core's queue, sent, at the
  // service or answered, however long the machine takes over each (a core or service thread it
  // does not run for a while, an answer behind a burst of pushes). The clock must not move
  // meanwhile: only the guard's pacing and the client's own pauses are virtual time, and a
  // clock moved on would run past the core's response time-out.
  if (!heldUntil()) h().pumpUntil([&] { return taken() || heldUntil(); }, 10);
  // Held: the clock may move on to when the guard looks for room next, once it has named that
  // time (its thread, too, may not run for a while). The guard counts on the steady clock.
  const auto steadyNow = [this] { return h().clock().steadyNow(); };
  h().pumpUntil([&] {
    const auto until = heldUntil();
    return taken() || !until || *until > steadyNow();
  }, 10);
  const auto until = heldUntil();
  if (taken() || !until) return SyncOut::kAnswered;
  if (roomOpensAt) *roomOpensAt = h().now() + std::max(*until - steadyNow(), 0.0);
  return SyncOut::kHeld;
}

void MessageSync::advanceTo(double at) {
  if (const auto due = foundation::RunLoop::main().nextDueTime()) at = std::min(at, *due);
  h().advance(std::max(at - h().now(), 0.0));
}

void MessageSync::untilStill() {
  while (syncUnderWay([] { return false; }) == SyncOut::kAnswered) h().runUntilIdle();
  settle();
}

std::size_t MessageSync::framesOf(uint32_t type) const {
  std::size_t count = 0;
  for (const auto& frame : service_->frames()) {
    if (frame.decoded && frame.envelope.type() == type) ++count;
  }
  return count;
}

std::size_t MessageSync::syncRequestsSeen() const { return framesOf(qvproto::kSyncMessageType); }

void MessageSync::deliverTexts(uint64_t first, uint64_t last) {
  for (uint64_t i = first; i <= last; ++i) comm_->deliver(kPeer, kAccount, "m" + std::to_string(i));
}

std::vector<std::string> MessageSync::texts(uint64_t first, uint64_t last) {
  std::vector<std::string> all;
  for (uint64_t i = first; i <= last; ++i) all.push_back("m" + std::to_string(i));
  return all;
}

void MessageSync::holdStretches(const Stretches& stretches) {
  for (const auto& [first, last] : stretches) {
    comm_->numberNextFrom(kAccount, first);
    deliverTexts(first, last);
  }
}

std::vector<std::string> MessageSync::textsOf(const Stretches& stretches) {
  std::vector<std::string> all;
  for (const auto& [first, last] : stretches) {
    for (std::string& text : texts(first, last)) all.push_back(std::move(text));
  }
  return all;
}

bool MessageSync::syncHeld() const {
  const auto requests = QVShareData::sharedInstance()->syncMessageVerRequest();
  const QVserviceManage* core = qvcore_service_manage();
  return !requests.empty() && core && core->HeldForRoomUntil(requests.begin()->first);
}

bool MessageSync::logInToABacklogUntilTheSyncWaits(int backlog) {
  deliverTexts(1, static_cast<uint64_t>(backlog));
  const double start = h().now();
  logIn();
  if (!driveIdle([&] { return h().now() - start >= 57; }, 0.25, 120)) return false;
  untilStill();
  return syncHeld();
}

void MessageSync::logInAs(const std::string& account, const std::string& token) {
  std::vector<int64_t> results;
  facade().login(loginInfo(account, token), [&results](const QVError& error) { results.push_back(error.errorCode()); });
  ASSERT_TRUE(h().pumpUntil([&] { return !results.empty(); }, 10));
  ASSERT_EQ(results.at(0), 200);
  settle();
}

void MessageSync::lowerTheKnownVersionsCap(std::size_t cap) {
  knownCapLowered_ = true;
  QVMsgVersionDBManager::sharedInstance()->setKnownVersionsMaxForTest(cap);
}

void MessageSync::TearDown() {
  // The store is the process's: the next test finds it as the app does.
  if (knownCapLowered_) {
    QVMsgVersionDBManager::sharedInstance()->setKnownVersionsMaxForTest(QVMsgVersionDBManager::kKnownVersionsMax);
  }
  MessageTest::TearDown();
}

void MessageSync::startFigures() {
  figuresStart_ = h().now();
  figuresSyncs_ = syncRequestsSeen();
}

void MessageSync::recordFigures(const std::string& name) {
  syncs_ = syncRequestsSeen() - figuresSyncs_;
  seconds_ = h().now() - figuresStart_;
  RecordProperty(name + "sync_requests", static_cast<int>(syncs_));
  RecordProperty(name + "tenths_of_seconds_to_last_delivery", static_cast<int>(seconds_ * 10));
}

std::size_t MessageSync::mostAsksOfOneVersion(std::size_t sinceAnswer) const {
  std::map<uint64_t, std::size_t> asks;
  std::size_t most = 0;
  const auto answers = comm_->syncAnswers();
  for (std::size_t i = sinceAnswer; i < answers.size(); ++i) {
    for (const uint64_t version : answers[i].asked) most = std::max(most, ++asks[version]);
  }
  return most;
}

std::size_t MessageSync::syncAnswersBeforeTheLastLogin() const {
  // The service answers a link's requests in the order they came.
  std::size_t syncs = 0;
  std::size_t before = 0;
  for (const auto& frame : service_->frames()) {
    if (!frame.decoded) continue;
    if (frame.envelope.type() == qvproto::kSyncMessageType) ++syncs;
    if (frame.envelope.type() == qvproto::kUserAuthType) before = syncs;
  }
  return before;
}

bool MessageSync::everyRequestIsOneRun() const {
  for (const auto& answered : comm_->syncAnswers()) {
    const std::vector<uint64_t>& asked = answered.asked;
    if (asked.empty() || asked.size() > QVSyncWalk::kPage) return false;
    for (std::size_t i = 1; i < asked.size(); ++i) {
      if (asked[i] != asked[i - 1] + 1) return false;
    }
  }
  return true;
}

void MessageSync::expectRequestsKeepTheRule(std::size_t sinceAnswer) const {
  EXPECT_TRUE(everyRequestIsOneRun());
  EXPECT_LE(mostAsksOfOneVersion(sinceAnswer), static_cast<std::size_t>(QVSyncWalk::kGiveUpAfter));
}
