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
// Answers "not available" after which a version is given up.
constexpr int64_t kSyncGiveUpAfter = 3;
// Wait before asking again after a failed or refused request.
constexpr double kSyncRetrySeconds = 2.0;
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
  printDebugLog("syncMessageDevice start");
  if (!isRegisted()) return;
  const auto store = QVMsgVersionDBManager::sharedInstance();
  const std::string key = versionKey();
  if (store->versionKey() != key) {
    store->openDatabaseWithUserName(key);
    registry->setSyncMessageVerRequest({});
    registry->setSyncMessageRequestTimes({});
  }
  const std::vector<uint64_t> unsynced = store->getUnsyncMessage();
  if (unsynced.empty()) return;
  // Only the first run of consecutive versions: the server answers ranges best.
  std::vector<uint64_t> wanted{unsynced.front()};
  for (std::size_t i = 1; i < unsynced.size() && unsynced[i] - wanted.back() <= 1; ++i) wanted.push_back(unsynced[i]);
  const std::string list = syncVersionList(wanted);
  printDebugLog(foundation::format("syncMessage version=%@", list));
  uint32_t clientNo = 0;
  const int result = KRTClient::syncMessage(&clientNo, list.c_str());
  if (result != 0) {
    // A refused request would get no answer, and sync would wait for one until the next
    // login: ask again after the usual pause instead.
    printDebugLog(foundation::format("syncMessage refused ret=%d", result));
    executeParseAfter(kSyncRetrySeconds, [weak = weakSelf<QVDevice>()] {
      if (const auto device = weak.lock()) device->syncMessageDevice();
    });
    return;
  }
  QVShareData::SyncRequests requests;
  requests[clientNo] = std::move(wanted);
  registry->setSyncMessageVerRequest(std::move(requests));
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

  // 171142: some content did not inflate. The records come all the same, the unreadable ones
  // marked: they are kept as received, so they are not asked for again and again.
  bool retryLater = reason != kAnswerOk && reason != qvproto::kContentInflateFailed;
  if (!retryLater) {
    const auto parsed = text.empty() ? std::nullopt : foundation::json::parse(text);
    if (parsed) {
      if (isOpenLog()) printDebugLog(foundation::format("onSyncMessage jsonObject=%@", foundation::json::pretty(*parsed)));
      auto failures = registry->syncMessageRequestTimes();
      const foundation::Value& messages = foundation::get(*parsed, "messages");
      if (messages.is_array()) {
        for (const foundation::Value& message : messages) {
          const uint64_t version = foundation::unsignedValue(foundation::get(message, "version"));
          std::erase(asked, version);
          failures.erase(version);
          store->deleteInvalidMessageVer(version);
          if (version > registry->version()) store->insertIncomingMessageVer(version, 0, foundation::json::pretty(message));
        }
      }
      registry->setSyncMessageRequestTimes(std::move(failures));
    } else if (text.empty()) {
      // The server has none of them: they will not come, asking again would loop.
      for (const uint64_t version : asked) store->deleteInvalidMessageVer(version);
    } else {
      // An answer that does not parse says nothing about the versions: they stay gaps and
      // are asked for again after the pause.
      printDebugLog("onSyncMessage answer is not JSON");
      retryLater = true;
    }
    if (!retryLater) {
      reportMessage();
      syncMessageDevice();
      return;
    }
  }

  if (reason == kSyncNotAvailable) {
    auto failures = registry->syncMessageRequestTimes();
    for (const uint64_t version : asked) {
      const int64_t answered = failures.contains(version) ? failures[version] : 0;
      if (answered + 1 >= kSyncGiveUpAfter) {
        // Never backwards: what lies below was delivered already.
        if (version > registry->version()) registry->setVersion(version);
        store->deleteInvalidMessageVer(version);
        failures.erase(version);
      } else {
        failures[version] = answered + 1;
      }
    }
    registry->setSyncMessageRequestTimes(std::move(failures));
    reportMessage();
  }
  executeParseAfter(kSyncRetrySeconds, [weak = weakSelf<QVDevice>()] {
    if (const auto device = weak.lock()) device->syncMessageDevice();
  });
}

void QVDevice::onReceiveMessageVersion(uint64_t version) {
  printDebugLog(foundation::format("onReceiveMessageVersion version=%llu", version));
  const auto registry = QVShareData::sharedInstance();
  const uint64_t local = registry->version();
  if (version > local) {
    QVMsgVersionDBManager::sharedInstance()->insertIntervalBVerIncludeEVer(local, version);
    syncMessageDevice();
  } else if (local - version > kSyncRestartDistance && version > 0) {
    registry->setVersion(version - 1);
    QVMsgVersionDBManager::sharedInstance()->clearSDKMessageVerTable();
  }
}

void QVDevice::onInnerReceiveHistoryMessageCompletion(bool done) {
  // Every delivery that reaches the phase's last version signals it; only the first counts.
  if (!isHaveHistory_.exchange(false)) return;
  if (const auto target = delegate()) target->onReceiveOfflineCompletion(done);
}
