// Message synchronisation by version: requests for the versions not yet fetched, their answers,
// the server's version notices and the end of the offline-history phase.
//
// Versions are fetched from the lowest gap up, ten at a time. A version an answer does not bring
// (580005, 200 without it, an answer that does not read) is asked again after a pause and given
// up at its own third miss; a 200 answer without any text gives its versions up at once. A gap
// the paging cannot cross (its lowest versions given up without the server holding any of them)
// is searched from its top down, a page at a time while pages bring messages. When a page of the
// search comes back empty, what lies below it goes back to the paging, unless it is a stretch no
// server stores: a version announced far ahead of the messages the server holds. That stretch,
// up to the lowest message the search found, is given up without being asked.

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
#include "platform/base/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/qverrors.h"

namespace {

// Answer code: none of the versions asked for is available.
constexpr int32_t kSyncNotAvailable = 580005;
// Misses (580005, or 200 without the version) at which a version is given up.
constexpr int64_t kSyncGiveUpAfter = 3;
// Wait before asking again after a failed answer, or for a version that missed.
constexpr double kSyncRetrySeconds = 2.0;
// The most versions one request asks for.
constexpr uint64_t kSyncPage = 10;
// Distance below the local version beyond which a version notice means a restarted count.
constexpr uint64_t kSyncRestartDistance = 50;
// A stretch this wide below an empty page of a search is not paged: at three requests per ten
// versions it would cost hundreds of requests, and a server that left that many versions empty
// between its messages announced them without storing them.
constexpr uint64_t kSyncFarStretch = 1000;

// The request text: the versions in decimal, comma-separated.
std::string syncVersionList(const std::vector<uint64_t>& versions) {
  std::string list;
  for (const uint64_t version : versions) {
    if (!list.empty()) list += ',';
    list += std::to_string(version);
  }
  return list;
}

int64_t missesOf(const std::map<uint64_t, int64_t>& misses, uint64_t version) {
  const auto found = misses.find(version);
  return found == misses.end() ? 0 : found->second;
}

}  // namespace

void QVDevice::executeParseAfter(double seconds, std::function<void()> work) {
  parseQueue_->after(seconds, std::move(work));
}

void QVDevice::syncMessageDevice() {
  const auto registry = QVShareData::sharedInstance();
  if (!registry->syncMessageVerRequest().empty()) return;
  // After a failed answer nothing is asked before the pause ends (its end asks).
  if (syncPause_.holdsAll) return;
  printDebugLog("syncMessageDevice start");
  if (!isRegisted()) return;
  const auto store = QVMsgVersionDBManager::sharedInstance();
  const std::string key = versionKey();
  if (store->versionKey() != key) {
    store->openDatabaseWithUserName(key);
    registry->setSyncMessageVerRequest({});
    registry->setSyncMessageRequestTimes({});
  }
  const auto failures = registry->syncMessageRequestTimes();
  std::vector<uint64_t> wanted = gapSearchPage(failures);
  if (wanted.empty()) wanted = pagingPage(failures);
  if (wanted.empty()) return;
  // A version that missed is asked again only after the pause, whatever asks for a sync
  // meanwhile (pushes, notices): its tries go at the pause's pace.
  if (syncPause_.running &&
      std::any_of(wanted.begin(), wanted.end(), [&](uint64_t version) { return failures.contains(version); })) {
    return;
  }
  const std::string list = syncVersionList(wanted);
  printDebugLog(foundation::format("syncMessage version=%@", list));
  uint32_t clientNo = 0;
  const int result = KRTClient::syncMessage(&clientNo, list.c_str());
  if (result != 0) {
    // A refused request would get no answer, and sync would wait for one until the next
    // login: ask again after the usual pause instead.
    printDebugLog(foundation::format("syncMessage refused ret=%d", result));
    syncAfterPause(true);
    return;
  }
  QVShareData::SyncRequests requests;
  requests[clientNo] = std::move(wanted);
  registry->setSyncMessageVerRequest(std::move(requests));
}

std::vector<uint64_t> QVDevice::pagingPage(const std::map<uint64_t, int64_t>& misses) {
  const std::vector<uint64_t> unsynced = QVMsgVersionDBManager::sharedInstance()->getUnsyncMessage();
  std::vector<uint64_t> page;
  if (unsynced.empty()) return page;
  // The first run of consecutive versions (the server answers ranges best), ending before one
  // that missed more often than the first: so the versions a page gives up are its first ones,
  // and giving them up passes over nothing still wanted.
  const int64_t firstMisses = missesOf(misses, unsynced.front());
  page.push_back(unsynced.front());
  for (std::size_t i = 1; i < unsynced.size() && unsynced[i] - page.back() <= 1; ++i) {
    if (missesOf(misses, unsynced[i]) > firstMisses) break;
    page.push_back(unsynced[i]);
  }
  return page;
}

std::vector<uint64_t> QVDevice::gapSearchPage(const std::map<uint64_t, int64_t>& misses) {
  const auto store = QVMsgVersionDBManager::sharedInstance();
  const auto search = store->gapSearch();
  if (!search) return {};
  // Down from the top, versions never asked before: the paging owns those that missed.
  std::vector<uint64_t> page;
  for (uint64_t version = search->top; version >= search->floor && page.size() < kSyncPage; --version) {
    if (misses.contains(version)) break;
    page.push_back(version);
    if (version == 0) break;
  }
  if (page.empty()) {
    store->setGapSearch(std::nullopt);
    return page;
  }
  std::reverse(page.begin(), page.end());
  return page;
}

void QVDevice::syncAfterPause(bool holdAll) {
  if (holdAll) syncPause_.holdsAll = true;
  syncPause_.running = true;
  // The latest pause counts: a miss during a pause starts it again.
  const uint64_t generation = ++syncPause_.generation;
  executeParseAfter(kSyncRetrySeconds, [weak = weakSelf<QVDevice>(), generation] {
    const auto device = weak.lock();
    if (!device || device->syncPause_.generation != generation) return;
    device->syncPause_.running = false;
    device->syncPause_.holdsAll = false;
    device->syncMessageDevice();
  });
}

void QVDevice::endSyncPause() {
  ++syncPause_.generation;
  syncPause_.running = false;
  syncPause_.holdsAll = false;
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
  } else if (reason != kAnswerOk) {
    // The answer to a request of an earlier session: it says nothing of what is asked now.
    return;
  }
  // Ended with its session by a login or logout: a login syncs afresh.
  if (reason == kErrCancelledByLogin) return;

  SyncAnswer answer;
  answer.missing = asked;
  // 171142: some content did not inflate. The records come all the same, the unreadable ones
  // marked: they are kept as received, so they are not asked for again and again.
  if (reason == kAnswerOk || reason == qvproto::kContentInflateFailed) {
    if (text.empty()) {
      // No text: the server holds none of them.
      answer.emptied = true;
    } else if (const auto parsed = foundation::json::parse(text)) {
      if (isOpenLog()) printDebugLog(foundation::format("onSyncMessage jsonObject=%@", foundation::json::pretty(*parsed)));
      auto failures = registry->syncMessageRequestTimes();
      const foundation::Value& messages = foundation::get(*parsed, "messages");
      if (messages.is_array()) {
        for (const foundation::Value& message : messages) {
          const uint64_t version = foundation::unsignedValue(foundation::get(message, "version"));
          if (std::erase(answer.missing, version) > 0 && (answer.lowestBrought == 0 || version < answer.lowestBrought)) {
            answer.lowestBrought = version;
          }
          failures.erase(version);
          store->deleteInvalidMessageVer(version);
          if (version > registry->version()) store->insertIncomingMessageVer(version, 0, foundation::json::pretty(message));
        }
      }
      registry->setSyncMessageRequestTimes(std::move(failures));
    } else {
      // An answer that does not read says nothing of the versions: a miss like any other, so
      // that no answer can hold delivery for good.
      printDebugLog("onSyncMessage answer is not JSON");
    }
  } else if (reason != kSyncNotAvailable) {
    syncAfterPause(true);
    return;
  }
  if (asked.empty()) {
    reportMessage();
    syncMessageDevice();
    return;
  }

  const auto search = store->gapSearch();
  if (search && asked.back() == search->top) {
    onGapSearchPage(asked, answer);
  } else {
    onPagingPage(asked, answer);
  }
  syncMessageDevice();
}

void QVDevice::onPagingPage(const std::vector<uint64_t>& asked, const SyncAnswer& answer) {
  const auto store = QVMsgVersionDBManager::sharedInstance();
  std::vector<uint64_t> givenUp = answer.emptied ? asked : countMisses(answer.missing);
  std::sort(givenUp.begin(), givenUp.end());
  // The page began at the lowest version still wanted: what it gives up from its start is
  // passed over by the delivery; anything further up just loses its gap.
  std::size_t prefix = 0;
  while (prefix < givenUp.size() && prefix < asked.size() && givenUp[prefix] == asked[prefix]) ++prefix;
  for (std::size_t i = prefix; i < givenUp.size(); ++i) store->deleteInvalidMessageVer(givenUp[i]);
  if (prefix == 0) {
    reportMessage();
    return;
  }
  giveUpVersionsThrough(givenUp[prefix - 1]);
  // The gap's lowest versions are empty and the page brought nothing: the gap above them may
  // be as empty, all of it, or hold what the server has below the next version known.
  if (answer.lowestBrought != 0) return;
  const uint64_t floor = prefix < asked.size() ? asked[prefix] : asked.back() + 1;
  if (const auto top = store->gapTopAbove(floor - 1); top && *top >= floor) {
    store->setGapSearch(QVMsgVersionDBManager::GapSearch{floor, *top, 0});
  }
}

void QVDevice::onGapSearchPage(const std::vector<uint64_t>& asked, const SyncAnswer& answer) {
  const auto store = QVMsgVersionDBManager::sharedInstance();
  auto search = *store->gapSearch();
  if (answer.emptied) {
    for (const uint64_t version : asked) store->deleteInvalidMessageVer(version);
  } else {
    // Misses like the paging's, which asks them again (a search page holds versions that never
    // missed before, so none is at its last try here).
    for (const uint64_t version : countMisses(answer.missing)) store->deleteInvalidMessageVer(version);
  }
  if (answer.lowestBrought != 0) {
    search.found = search.found == 0 ? answer.lowestBrought : std::min(search.found, answer.lowestBrought);
    // The messages may go on below this page.
    if (asked.front() > search.floor) {
      search.top = asked.front() - 1;
      store->setGapSearch(search);
      reportMessage();
      return;
    }
  }
  store->setGapSearch(std::nullopt);
  if (answer.lowestBrought == 0 && asked.front() - search.floor >= kSyncFarStretch) {
    // Far below the empty page lie the server's last messages before its count jumped: from
    // there up to the lowest message found, versions were announced, never stored.
    giveUpVersionsThrough(search.found != 0 ? search.found - 1 : asked.back());
    return;
  }
  reportMessage();
}

std::vector<uint64_t> QVDevice::countMisses(const std::vector<uint64_t>& missing) {
  std::vector<uint64_t> givenUp;
  if (missing.empty()) return givenUp;
  const auto registry = QVShareData::sharedInstance();
  auto failures = registry->syncMessageRequestTimes();
  for (const uint64_t version : missing) {
    const int64_t missed = missesOf(failures, version) + 1;
    if (missed < kSyncGiveUpAfter) {
      failures[version] = missed;
    } else {
      failures.erase(version);
      givenUp.push_back(version);
    }
  }
  registry->setSyncMessageRequestTimes(std::move(failures));
  if (givenUp.size() < missing.size()) syncAfterPause(false);
  return givenUp;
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
