// Message synchronisation by version: requests for the versions not yet fetched, their answers,
// the server's version notices and the end of the offline-history phase. What each request asks
// for, and what its answer gives up, is QVSyncWalk's rule; here requests go out one at a time,
// answers are stored and delivered, and the delivery passes what was given up.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/clock.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/qverrors.h"

namespace {

// Answer code: none of the versions asked for is available.
constexpr int32_t kSyncNotAvailable = 580005;
// The soonest a wake-up for versions due again is set.
constexpr double kSyncWakeMin = 1e-3;
// Distance below the local version beyond which a version notice means a restarted count.
constexpr uint64_t kSyncRestartDistance = 50;

// The request text: the versions in decimal, comma-separated.
std::string syncVersionList(const std::vector<uint64_t>& versions) {
  std::string list;
  for (const uint64_t version : versions) {
    if (!list.empty()) list += ',';
    list += std::to_string(version);
  }
  return list;
}

}  // namespace

void QVDevice::executeParseAfter(double seconds, std::function<void()> work) {
  parseQueue_->after(seconds, std::move(work));
}

void QVDevice::syncMessageDevice() {
  const auto registry = QVShareData::sharedInstance();
  // A crossing that ends gives up what it crossed, and the delivery passes it: then the walk
  // plans again from where the delivery stands.
  for (bool handedOver = true; handedOver;) {
    if (!registry->syncMessageVerRequest().empty()) return;
    handedOver = sendNextSyncPage();
  }
}

bool QVDevice::sendNextSyncPage() {
  const auto registry = QVShareData::sharedInstance();
  const double now = foundation::clock().now();
  // After a failed answer nothing is asked before the pause ends (its end asks).
  if (now + QVSyncWalk::kDueSlack < syncHoldUntil_) {
    wakeSyncAt(syncHoldUntil_);
    return false;
  }
  printDebugLog("syncMessageDevice start");
  if (!isRegisted() || syncAwaitsLogin_.load()) return false;
  const auto store = QVMsgVersionDBManager::sharedInstance();
  const std::string key = versionKey();
  if (store->versionKey() != key) {
    store->openDatabaseWithUserName(key);
    registry->setSyncMessageVerRequest({});
    registry->setSyncMessageRequestTimes({});
  }
  auto misses = registry->syncMessageRequestTimes();
  if (syncWalk_.follow(store->gapsGeneration())) misses.clear();
  std::optional<QVSyncWalk::Page> page = syncWalk_.next(*store, misses, now, syncLastMessage_);
  registry->setSyncMessageRequestTimes(misses);
  // What a crossing gave up is passed by the delivery once the request is out (a delivery that
  // finds a record to fetch again asks at once, and one request goes at a time).
  const bool gaveUp = takeSyncGivenUp();
  if (!page) {
    // Versions that missed are asked again when their pause ends (never sooner than a moment
    // from now: a wake-up that finds nothing to ask must not spin).
    if (const auto due = syncWalk_.nextRetryAt(misses)) wakeSyncAt(std::max(*due, now + kSyncWakeMin));
    if (gaveUp) reportMessage();
    return gaveUp;
  }
  const std::string list = syncVersionList(page->versions);
  printDebugLog(foundation::format("syncMessage version=%@", list));
  uint32_t clientNo = 0;
  const int result = KRTClient::syncMessage(&clientNo, list.c_str());
  if (result != 0) {
    // A refused request would get no answer, and sync would wait for one until the next
    // login: ask again after the usual pause instead.
    printDebugLog(foundation::format("syncMessage refused ret=%d", result));
    holdSyncAfterFailure();
  } else {
    QVShareData::SyncRequests requests;
    requests[clientNo] = page->versions;
    registry->setSyncMessageVerRequest(std::move(requests));
    syncPageOut_ = SyncPageOut{clientNo, store->gapsGeneration(), std::move(*page)};
  }
  if (gaveUp) reportMessage();
  return false;
}

void QVDevice::wakeSyncAt(double at) {
  if (syncWake_.pending && syncWake_.at <= at) return;
  syncWake_.pending = true;
  syncWake_.at = at;
  const uint64_t generation = ++syncWake_.generation;
  const double delay = std::max(0.0, at - foundation::clock().now());
  executeParseAfter(delay, [weak = weakSelf<QVDevice>(), generation] {
    const auto device = weak.lock();
    if (!device || device->syncWake_.generation != generation) return;
    device->syncWake_.pending = false;
    device->syncMessageDevice();
  });
}

void QVDevice::holdSyncAfterFailure() {
  syncHoldUntil_ = foundation::clock().now() + QVSyncWalk::kRetrySeconds;
  wakeSyncAt(syncHoldUntil_);
}

void QVDevice::endSyncPause() {
  ++syncWake_.generation;
  syncWake_.pending = false;
  syncHoldUntil_ = 0;
}

void QVDevice::onSyncMessage(uint32_t clientNo, int32_t reason, const std::string& text) {
  const auto registry = QVShareData::sharedInstance();
  const auto store = QVMsgVersionDBManager::sharedInstance();
  auto requests = registry->syncMessageVerRequest();
  const auto found = requests.find(clientNo);
  if (found == requests.end()) {
    // Not the request out (one of an earlier session, or none of ours): it says nothing of
    // what is asked now, and a record it brings may be of a count started again since.
    if (reason != kErrCancelledByLogin) {
      foundation::log("onSyncMessage clientNo=%u reason=%d is not the answer to the request out: left alone", clientNo,
                      reason);
    }
    return;
  }
  requests.erase(found);
  registry->setSyncMessageVerRequest(std::move(requests));
  std::optional<SyncPageOut> out;
  if (syncPageOut_ && syncPageOut_->clientNo == clientNo) out = std::exchange(syncPageOut_, std::nullopt);
  // Ended with its session by a login or logout: a login syncs afresh.
  if (reason == kErrCancelledByLogin) return;
  if (!out || out->gapsGeneration != store->gapsGeneration()) {
    // Planned on gaps forgotten since (a restarted count, a login answer): its versions and
    // records are of the count as it stood then. The walk plans afresh.
    foundation::log("onSyncMessage clientNo=%u reason=%d asked before the versions were counted afresh: left alone",
                    clientNo, reason);
    if (reason == kAnswerOk || reason == kSyncNotAvailable) {
      syncMessageDevice();
    } else {
      holdSyncAfterFailure();
    }
    return;
  }
  const std::vector<uint64_t>& asked = out->page.versions;

  QVSyncWalk::Outcome outcome;
  auto misses = registry->syncMessageRequestTimes();
  // 171142: some content did not inflate. The records come all the same, the unreadable ones
  // marked: they are kept as received, so they are not asked for again and again.
  if (reason == kAnswerOk || reason == qvproto::kContentInflateFailed) {
    if (text.empty()) {
      // No text: the server holds none of them.
      outcome.emptied = true;
    } else if (const auto parsed = foundation::json::parse(text)) {
      if (isOpenLog()) printDebugLog(foundation::format("onSyncMessage jsonObject=%@", foundation::json::pretty(*parsed)));
      const foundation::Value& messages = foundation::get(*parsed, "messages");
      if (messages.is_array()) {
        for (const foundation::Value& message : messages) {
          const uint64_t version = foundation::unsignedValue(foundation::get(message, "version"));
          if (!keptInOrder(version, "onSyncMessage")) continue;
          if (std::find(asked.begin(), asked.end(), version) != asked.end()) outcome.brought.push_back(version);
          misses.erase(version);
          store->deleteInvalidMessageVer(version);
          if (version > registry->version()) store->insertIncomingMessageVer(version, 0, foundation::json::pretty(message));
        }
      }
    } else {
      // An answer that does not read says nothing of the versions: a miss like any other, so
      // that no answer can hold delivery for good.
      printDebugLog("onSyncMessage answer is not JSON");
    }
  } else if (reason != kSyncNotAvailable) {
    registry->setSyncMessageRequestTimes(std::move(misses));
    holdSyncAfterFailure();
    return;
  }

  syncWalk_.onAnswer(*store, out->page, outcome, misses, foundation::clock().now());
  registry->setSyncMessageRequestTimes(std::move(misses));
  takeSyncGivenUp();
  reportMessage();
  syncMessageDevice();
}

bool QVDevice::takeSyncGivenUp() {
  const std::vector<QVSyncWalk::Range> givenUp = syncWalk_.takeGivenUp();
  if (givenUp.empty()) return false;
  const uint64_t generation = QVMsgVersionDBManager::sharedInstance()->gapsGeneration();
  if (syncGivenUp_.generation != generation) syncGivenUp_ = {0, generation};
  for (const QVSyncWalk::Range& range : givenUp) {
    syncGivenUp_.through = std::max(syncGivenUp_.through, range.last);
    if (!range.unasked) continue;
    foundation::log("syncMessage gave up versions %llu-%llu unasked: too far above every message held", range.first,
                    range.last);
    syncCrossedUnasked_.store(true);
  }
  return true;
}

void QVDevice::passGivenUp() {
  // Past what was given up once nothing below it waits (it may wait for a hole further down):
  // a later record cannot open that gap again, and the offline phase ends when its last
  // version is given up. Only while the gaps it was given up from are today's.
  const auto registry = QVShareData::sharedInstance();
  const auto store = QVMsgVersionDBManager::sharedInstance();
  const uint64_t local = registry->version();
  if (local >= syncGivenUp_.through || syncGivenUp_.generation != store->gapsGeneration() ||
      store->anythingWaitsBetween(local, syncGivenUp_.through)) {
    return;
  }
  registry->setVersion(syncGivenUp_.through);
  reportMessage();
}

void QVDevice::onReceiveMessageVersion(uint64_t announced) {
  printDebugLog(foundation::format("onReceiveMessageVersion version=%llu", announced));
  const uint64_t version = newestKeptInOrder(announced, "onReceiveMessageVersion");
  const auto registry = QVShareData::sharedInstance();
  const uint64_t local = registry->version();
  if (version > local) {
    noteArrivedWhileLoginWaits(version, version == announced);
    const auto store = QVMsgVersionDBManager::sharedInstance();
    store->insertIntervalBVerIncludeEVer(local, version);
    if (version == announced) store->noteVersionExists(version);
    syncMessageDevice();
  } else if (local - version > kSyncRestartDistance && version > 0) {
    restartCount(version);
  }
}

bool QVDevice::keptInOrder(uint64_t version, const char* where) {
  if (version <= QVMsgVersionDBManager::kVersionMax) return true;
  // No numbering the client keeps in order reaches it: a fault of the server's count.
  foundation::log("%s version=%llu beyond the versions kept in order: left out", where, version);
  return false;
}

uint64_t QVDevice::newestKeptInOrder(uint64_t newest, const char* where) {
  if (newest <= QVMsgVersionDBManager::kVersionMax) return newest;
  // What lies up to the top of the order is asked like any other version; what lies above, no
  // numbering the client keeps in order reaches.
  foundation::log("%s version=%llu beyond the versions kept in order: those above %llu left out", where, newest,
                  QVMsgVersionDBManager::kVersionMax);
  return QVMsgVersionDBManager::kVersionMax;
}

void QVDevice::restartCount(uint64_t first) {
  // What the table knows belongs to the old count: gone, for good, before the delivery moves
  // down among it.
  QVMsgVersionDBManager::sharedInstance()->clearSDKMessageVerTable();
  QVShareData::sharedInstance()->setVersion(first - 1);
  syncLastMessage_ = first - 1;
  if (loginWait_.open) loginWait_ = LoginWait{true, loginWait_.versionKey, first - 1, 0, {}};
  // An offline phase's last version belongs to it too: it will never be delivered.
  if (!isHaveHistory()) return;
  performBlockOnMainThread([weak = weakSelf<QVDevice>()] {
    if (const auto device = weak.lock()) device->onInnerReceiveHistoryMessageCompletion(true);
  });
}

void QVDevice::onInnerReceiveHistoryMessageCompletion(bool done) {
  // Every delivery that reaches the phase's last version signals it; only the first counts.
  if (!isHaveHistory_.exchange(false)) return;
  // Not all of it when a stretch was crossed unasked.
  if (const auto target = delegate()) target->onReceiveOfflineCompletion(done && !syncCrossedUnasked_.load());
}
