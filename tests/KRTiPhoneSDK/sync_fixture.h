#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/KRTiPhoneSDK/message_fixture.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"

// A test name for how the service answers for versions it does not hold.
std::string syncGapsName(loopback::LoopbackCommService::SyncGaps gaps);

// Each of the service's ways of answering for versions it does not hold, as test parameters,
// and their test names.
inline auto everySyncGaps() {
  using SyncGaps = loopback::LoopbackCommService::SyncGaps;
  return ::testing::Values(SyncGaps::kNotAvailable, SyncGaps::kLeaveOut, SyncGaps::kNextInstead);
}
inline std::string syncGapsParamName(const ::testing::TestParamInfo<loopback::LoopbackCommService::SyncGaps>& info) {
  return syncGapsName(info.param);
}

// Message sync through the whole road against the loopback service, on the virtual clock: the
// service holds what a test names, the test drives the clock while the client waits and records
// the figures (sync requests, seconds) as properties.
class MessageSync : public MessageTest {
 public:
  // Stretches of versions, first to last.
  using Stretches = std::vector<std::pair<uint64_t, uint64_t>>;

 protected:
  // Drives the road until `done` on the virtual clock, waiting in real time only for what
  // travels: a sync request out is answered (through the core's queue, the loopback and back,
  // however long the machine takes), unless the request guard holds it: then the clock moves on
  // to when the guard looks for room again. Otherwise the clock moves on to the client's next
  // timer, or, with none, the client waits for what the service sends, and without that `step`
  // passes. So virtual time counts the client's own waits (pauses, the guard's pacing), not the
  // machine's speed. Bounded at `seconds` of real time.
  bool driveIdle(const std::function<bool()>& done, double step = 0.25, int seconds = 60);
  // Moves the clock to `at`, or to the next timer due before it.
  void advanceTo(double at);
  // Waits for the answer to the sync request out, unless the guard holds it: then for the guard
  // to name when it looks for room next (`roomOpensAt`, on the clock's wall time).
  enum class SyncOut { kNone, kAnswered, kHeld };
  SyncOut syncUnderWay(const std::function<bool()>& done, double* roomOpensAt = nullptr);
  // Lets what is under way (a sync request out) end, without moving the clock further.
  void untilStill();
  std::size_t framesOf(uint32_t type) const;
  std::size_t syncRequestsSeen() const;
  // Texts "m<first>" ... "m<last>" from kPeer to kAccount, kept (and pushed when logged in).
  void deliverTexts(uint64_t first, uint64_t last);
  static std::vector<std::string> texts(uint64_t first, uint64_t last);
  // The service holds only these stretches of kAccount's versions, each a message "m<version>".
  void holdStretches(const Stretches& stretches);
  static std::vector<std::string> textsOf(const Stretches& stretches);
  // The sync request the client has out is held by the guard.
  bool syncHeld() const;
  // Logs in with `backlog` messages waiting and drives the clock late into the guard's minute,
  // when the sync has spent what it may of it: true when it then waits for room.
  bool logInToABacklogUntilTheSyncWaits(int backlog);
  // Another identity logs in on this facade.
  void logInAs(const std::string& account, const std::string& token);
  // The version store keeps at most `cap` versions said to exist until the test ends, so that a
  // storm past the cap stays small.
  void lowerTheKnownVersionsCap(std::size_t cap);
  // Starts the figures' clock and request count.
  void startFigures();
  // Records the sync requests and seconds since startFigures() under `name`.
  void recordFigures(const std::string& name);
  // The most times one version was asked for, by the requests answered since the first
  // `sinceAnswer` (a login starts the counts afresh).
  std::size_t mostAsksOfOneVersion(std::size_t sinceAnswer = 0) const;
  // How many sync requests the service had before the last login: the answers to them are the
  // sessions' before (`sinceAnswer` above).
  std::size_t syncAnswersBeforeTheLastLogin() const;
  // Every sync request asked one run of consecutive versions, ascending, at most a page.
  bool everyRequestIsOneRun() const;
  // Expects every request one run, and no version asked more often than its misses allow by the
  // requests answered since the first `sinceAnswer`.
  void expectRequestsKeepTheRule(std::size_t sinceAnswer = 0) const;

  void TearDown() override;

  std::size_t syncs_ = 0;
  double seconds_ = 0;

 private:
  double figuresStart_ = 0;
  std::size_t figuresSyncs_ = 0;
  bool knownCapLowered_ = false;
};
