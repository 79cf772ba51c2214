#include "tests/KRTiPhoneSDK/sync_fixture.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "KRTiPhoneSDK/QVShareData.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/SyncMsg.pb.h"

bool MessageSync::driveIdle(const std::function<bool()>& done, double step, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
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

void MessageSync::untilStill() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::size_t arrivals = listener_->arrivals.size();
  int still = 0;
  while (still < 5 && std::chrono::steady_clock::now() < deadline) {
    h().pumpUntil([] { return false; }, 0.1);
    still = listener_->arrivals.size() == arrivals ? still + 1 : 0;
    arrivals = listener_->arrivals.size();
  }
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
  if (requests.empty()) return false;
  for (const auto& frame : service_->frames()) {
    if (frame.decoded && frame.envelope.clientno() == requests.begin()->first) return false;
  }
  return true;
}

bool MessageSync::logInToABacklogUntilTheSyncWaits(int backlog) {
  deliverTexts(1, static_cast<uint64_t>(backlog));
  const double start = h().now();
  logIn();
  if (!driveIdle([&] { return h().now() - start >= 57; }, 0.25, 120)) return false;
  untilStill();
  return syncHeld();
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

std::size_t MessageSync::mostAsksOfOneList() const {
  std::map<std::string, std::size_t> asks;
  for (const auto& frame : service_->frames()) {
    if (!frame.decoded || frame.envelope.type() != qvproto::kSyncMessageType) continue;
    SyncMsgInner sync;
    if (qvproto::decodePayload(sync, frame.envelope.payload(), frame.envelope.plainlen()) != 0) continue;
    ++asks[sync.versionlist()];
  }
  std::size_t most = 0;
  for (const auto& [list, count] : asks) most = std::max(most, count);
  return most;
}
