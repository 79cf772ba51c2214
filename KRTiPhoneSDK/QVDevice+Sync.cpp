// Message synchronisation by version: requests for the versions not yet fetched, their answers,
// the server's version notices and the end of the offline-history phase.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/qverrors.h"

namespace {

// Answer code: none of the versions asked for is available.
constexpr int32_t kSyncNotAvailable = 580005;
// Answers without a version (580005, or 200 without it) after which it is given up.
constexpr int64_t kSyncGiveUpAfter = 3;
// Wait before asking again after a failed, refused or incomplete answer.
constexpr double kSyncRetrySeconds = 2.0;
// The most versions one request asks for.
constexpr uint64_t kSyncPage = 10;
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
  if (!registry->syncMessageVerRequest().empty()) return;
  // Asking before the pause ends would spend the versions' tries at the pace of whatever
  // triggers a sync (pushes, notices) instead of the pause's.
  if (syncPaused_.load()) return;
  printDebugLog("syncMessageDevice start");
  if (!isRegisted()) return;
  const auto store = QVMsgVersionDBManager::sharedInstance();
  const std::string key = versionKey();
  if (store->versionKey() != key) {
    store->openDatabaseWithUserName(key);
    registry->setSyncMessageVerRequest({});
    registry->setSyncMessageRequestTimes({});
  }
  std::vector<uint64_t> wanted;
  if (const auto search = store->gapSearch()) {
    const uint64_t lowest = search->top - std::min<uint64_t>(search->top - search->floor, kSyncPage - 1);
    for (uint64_t version = lowest; version <= search->top; ++version) wanted.push_back(version);
  } else {
    const std::vector<uint64_t> unsynced = store->getUnsyncMessage();
    if (unsynced.empty()) return;
    // Only the first run of consecutive versions: the server answers ranges best.
    wanted.push_back(unsynced.front());
    for (std::size_t i = 1; i < unsynced.size() && unsynced[i] - wanted.back() <= 1; ++i) wanted.push_back(unsynced[i]);
  }
  const std::string list = syncVersionList(wanted);
  printDebugLog(foundation::format("syncMessage version=%@", list));
  uint32_t clientNo = 0;
  const int result = KRTClient::syncMessage(&clientNo, list.c_str());
  if (result != 0) {
    // A refused request would get no answer, and sync would wait for one until the next
    // login: ask again after the usual pause instead.
    printDebugLog(foundation::format("syncMessage refused ret=%d", result));
    syncAfterPause();
    return;
  }
  QVShareData::SyncRequests requests;
  requests[clientNo] = std::move(wanted);
  registry->setSyncMessageVerRequest(std::move(requests));
}

void QVDevice::syncAfterPause() {
  if (syncPaused_.exchange(true)) return;  // the running pause asks
  executeParseAfter(kSyncRetrySeconds, [weak = weakSelf<QVDevice>()] {
    if (const auto device = weak.lock()) {
      device->syncPaused_.store(false);
      device->syncMessageDevice();
    }
  });
}

void QVDevice::onSyncMessage(uint32_t clientNo, int32_t reason, const std::string& text) {
  const auto registry = QVShareData::sharedInstance();
  const auto store = QVMsgVersionDBManager::sharedInstance();
  auto requests = registry->syncMessageVerRequest();
  std::vector<uint64_t> asked;
  if (const auto found = requests.find(clientNo); found != requests.end()) {
    asked = std::move(found->second);
    requests.erase(found);
    registry->setSyncMessageVerRequest(std::move(requests));
  }

  // What the answer brought of the versions asked for; 580005: none of them.
  std::vector<uint64_t> missing = asked;
  uint64_t lowestBrought = 0;
  // 171142: some content did not inflate. The records come all the same, the unreadable ones
  // marked: they are kept as received, so they are not asked for again and again.
  if (reason == kAnswerOk || reason == qvproto::kContentInflateFailed) {
    const auto parsed = text.empty() ? std::nullopt : foundation::json::parse(text);
    if (!text.empty() && !parsed) {
      // An answer that does not parse says nothing about the versions: they stay gaps and
      // are asked for again after the pause.
      printDebugLog("onSyncMessage answer is not JSON");
      syncAfterPause();
      return;
    }
    if (parsed) {
      if (isOpenLog()) printDebugLog(foundation::format("onSyncMessage jsonObject=%@", foundation::json::pretty(*parsed)));
      auto failures = registry->syncMessageRequestTimes();
      const foundation::Value& messages = foundation::get(*parsed, "messages");
      if (messages.is_array()) {
        for (const foundation::Value& message : messages) {
          const uint64_t version = foundation::unsignedValue(foundation::get(message, "version"));
          if (std::erase(missing, version) > 0 && (lowestBrought == 0 || version < lowestBrought)) {
            lowestBrought = version;
          }
          failures.erase(version);
          store->deleteInvalidMessageVer(version);
          if (version > registry->version()) store->insertIncomingMessageVer(version, 0, foundation::json::pretty(message));
        }
      }
      registry->setSyncMessageRequestTimes(std::move(failures));
    }
  } else if (reason != kSyncNotAvailable) {
    syncAfterPause();
    return;
  }

  const auto search = store->gapSearch();
  if (search && !asked.empty() && asked.back() == search->top) {
    onGapSearchPage(asked, lowestBrought);
    return;
  }
  // The server holds what a 200 answer did not bring no more than what it answers 580005 for.
  const MissOutcome outcome = noteMissingVersions(missing, lowestBrought != 0);
  if (outcome.giveUpThrough != 0) {
    giveUpVersionsThrough(outcome.giveUpThrough);
  } else {
    reportMessage();
  }
  if (reason == kSyncNotAvailable || outcome.stillWanted) {
    syncAfterPause();
  } else {
    syncMessageDevice();
  }
}

QVDevice::MissOutcome QVDevice::noteMissingVersions(const std::vector<uint64_t>& missing, bool broughtAny) {
  MissOutcome outcome;
  if (missing.empty()) return outcome;
  const auto registry = QVShareData::sharedInstance();
  const auto store = QVMsgVersionDBManager::sharedInstance();
  auto failures = registry->syncMessageRequestTimes();
  for (const uint64_t version : missing) {
    const int64_t missed = (failures.contains(version) ? failures[version] : 0) + 1;
    if (missed < kSyncGiveUpAfter) {
      failures[version] = missed;
    } else {
      failures.erase(version);
      outcome.giveUpThrough = std::max(outcome.giveUpThrough, version);
    }
  }
  registry->setSyncMessageRequestTimes(std::move(failures));
  // A page that brought nothing, its lowest version at its last try, is a page of a gap the
  // server does not fill, all of it. The rest of the gap may be as empty (a version announced
  // far ahead) or hold what the server has below the next version known: searched from there.
  if (!broughtAny && outcome.giveUpThrough >= missing.front()) {
    outcome.giveUpThrough = missing.back();
    if (const auto top = store->gapTopAbove(missing.back())) {
      store->setGapSearch(QVMsgVersionDBManager::GapSearch{missing.back() + 1, *top, 0});
    }
  }
  outcome.stillWanted = missing.back() > outcome.giveUpThrough;
  return outcome;
}

void QVDevice::onGapSearchPage(const std::vector<uint64_t>& asked, uint64_t lowestBrought) {
  const auto store = QVMsgVersionDBManager::sharedInstance();
  auto search = *store->gapSearch();
  if (lowestBrought != 0) {
    search.found = lowestBrought;
    // The messages may go on below this page.
    if (asked.front() > search.floor) {
      search.top = asked.front() - 1;
      store->setGapSearch(search);
      syncMessageDevice();
      return;
    }
  }
  // The lower end of what the server holds is found: all below it is given up (this page too
  // when it brought nothing, whatever lies in it not yet fetched).
  store->setGapSearch(std::nullopt);
  giveUpVersionsThrough(search.found != 0 ? search.found - 1 : search.top);
  syncMessageDevice();
}

void QVDevice::giveUpVersionsThrough(uint64_t version) {
  const auto registry = QVShareData::sharedInstance();
  QVMsgVersionDBManager::sharedInstance()->giveUpVersionsThrough(version);
  auto failures = registry->syncMessageRequestTimes();
  std::erase_if(failures, [version](const auto& counted) { return counted.first <= version; });
  registry->setSyncMessageRequestTimes(std::move(failures));
  reportMessage();
  // Past what was given up, so that a later record cannot open that gap again, and the offline
  // phase ends when its last version is given up.
  if (registry->version() < version) {
    registry->setVersion(version);
    reportMessage();
  }
}

void QVDevice::onReceiveMessageVersion(uint64_t version) {
  printDebugLog(foundation::format("onReceiveMessageVersion version=%llu", version));
  const auto registry = QVShareData::sharedInstance();
  const uint64_t local = registry->version();
  if (version > local) {
    const auto store = QVMsgVersionDBManager::sharedInstance();
    store->insertIntervalBVerIncludeEVer(local, version);
    store->noteVersionExists(version);
    syncMessageDevice();
  } else if (local - version > kSyncRestartDistance && version > 0) {
    registry->setVersion(version - 1);
    QVMsgVersionDBManager::sharedInstance()->clearSDKMessageVerTable();
    endHistoryOfOldCount();
  }
}

void QVDevice::endHistoryOfOldCount() {
  // Its last version belongs to a count that has started again: it will never be delivered.
  if (!isHaveHistory()) return;
  performBlockOnMainThread([weak = weakSelf<QVDevice>()] {
    if (const auto device = weak.lock()) device->onInnerReceiveHistoryMessageCompletion(true);
  });
}

void QVDevice::onInnerReceiveHistoryMessageCompletion(bool done) {
  // Every delivery that reaches the phase's last version signals it; only the first counts.
  if (!isHaveHistory_.exchange(false)) return;
  if (const auto target = delegate()) target->onReceiveOfflineCompletion(done);
}
