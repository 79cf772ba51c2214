// Login, logout and the connect reports with the message-version bookkeeping they drive.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVAccessWarnings.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/regex.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "platform/net/http_error.h"
#include "platform/ui/device.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {

constexpr const char* kLoginCheckText = "请检查参数";
constexpr const char* kLoginUnsupportedTypeText = "不支持该登陆类型，具体参考LoginAuthType";
constexpr const char* kLoginGroupPrefixText = "用户名不支持关键字‘g’";
constexpr const char* kLoginNameTooLongText = "用户名长度不能超过64位";
constexpr const char* kLoginNameCharactersText = "请输入邮箱格式或英文和数字";
constexpr size_t kLoginNameMaxLength = 64;
constexpr int32_t kLoginDevicePhone = 2;
constexpr int32_t kLoginDeviceTablet = 10;
constexpr uint64_t kLoginModeOther = 2;

// The account's secret of its authentication type; nothing for a type the client does not
// support.
std::optional<std::string> loginSecret(const QVLoginInfo& info) {
  switch (info.authType()) {
    case kQVLoginAuthAppToken:
      return info.appToken();
    case kQVLoginAuthPassword:
    case kQVLoginAuthPasswordOther:
      return info.userPassword();
    case kQVLoginAuthMD5Token:
      return info.MD5Token();
    default:
      return std::nullopt;
  }
}

bool isLoginAccountName(const std::string& name) {
  static const auto email = foundation::Regex::create("[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}");
  static const auto plain = foundation::Regex::create("^[A-Za-z0-9._-]+$");
  return (email && email->matchesWhole(name)) || (plain && plain->matchesWhole(name));
}

// The first check a login fails, in the order they are made.
std::optional<QVError> loginRefusal(const QVLoginInfo* info) {
  const auto secret = info ? loginSecret(*info) : std::nullopt;
  if (!secret) return QVError(kQVErrorWrongType, kLoginUnsupportedTypeText);
  const std::string& name = info->username();
  if (name.empty() || info->appKey().empty() || secret->empty()) return QVError(kQVErrorEmptyValue, kLoginCheckText);
  if (name.starts_with('g')) return QVError(kQVErrorWrongType, kLoginGroupPrefixText);
  if (foundation::text::utf16Length(name) > kLoginNameMaxLength) return QVError(kQVErrorWrongType, kLoginNameTooLongText);
  if (!isLoginAccountName(name)) return QVError(kQVErrorWrongType, kLoginNameCharactersText);
  return std::nullopt;
}

// Queues `work` on the main loop for the facade, without waiting; dropped when the facade is
// gone by then.
void onMainForDevice(QVDevice& device, std::function<void(QVDevice&)> work) {
  foundation::RunLoop::main().post([weak = device.weakSelf<QVDevice>(), work = std::move(work)] {
    if (const auto current = weak.lock()) work(*current);
  });
}

}  // namespace

void QVDevice::login(const std::shared_ptr<QVLoginInfo>& info, Completion completion) {
  auto refuse = [this, &completion](QVError error) {
    if (!completion) return;
    performBolockDelayOnCurThread([completion = std::move(completion), error = std::move(error)] { completion(error); });
  };
  qvAskForMicrophoneAccess();
  if (auto refusal = loginRefusal(info.get())) return refuse(std::move(*refusal));

  const std::string account = info->username();
  const std::string key = info->appKey() + (isSandbox_ ? "#s" : "") + "#" + account;
  if (info->mode() != kLoginModeOther) info->setMode(1);

  const int64_t networkType = networkTypeFromReachability();
  curNetWorkType_.store(networkType);
  // The core learns the network before the login starts: reported after it, the report could
  // come after a fast answer, look like a change of network and make the core log in again.
  setCurNetWorkType(networkType, false);
  const std::string deviceId = getUUID();
  printDebugLog(foundation::format("deviceuuid=%@", deviceId));
  const std::string secret = loginSecret(*info).value_or("");
  const int32_t deviceType =
      ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad ? kLoginDeviceTablet : kLoginDevicePhone;
  uint32_t clientNo = 0;
  int result = 0;
  // The core's events wait while it takes the login and the identity becomes the login's: none
  // of them is taken for the other identity's, and a refused login changes nothing.
  parseQueue_->sync([&] {
    result = KRTClient::login(&clientNo, account.c_str(), secret.c_str(), info->appKey().c_str(), deviceType,
                              deviceId.c_str(), static_cast<int32_t>(networkType), static_cast<int32_t>(info->mode()),
                              static_cast<int32_t>(info->authType()), info->timestamp().c_str());
    if (result != 0) return;
    takeIdentity(account, key);
    syncAwaitsLogin_.store(true);
    if (awaitedLogin_ != 0) replacedLogins_.insert(awaitedLogin_);
    awaitedLogin_ = clientNo;
    openLoginWait(key);
  });
  printDebugLog(foundation::format("clientNo=%d,ret=%d", clientNo, result));
  if (result != 0) return refuse(QVError(result, kLoginCheckText));
  lastLoginClientNo_ = clientNo;
  // A logout still waiting for its answer is the login's to replace too: whatever that answer,
  // the session goes on as this login makes it.
  tellReplaced(std::exchange(logoutBlock_, nullptr));
  holdSessionCompletion(loginBlock_, loginClientNo_, std::move(completion), clientNo);
}

void QVDevice::takeIdentity(const std::string& account, const std::string& key) {
  setUsername(account);
  if (messageManagerImp_) messageManagerImp_->setSenderName(account);
  {
    std::lock_guard lock(accountLock_);
    versionKey_ = key;
  }
  QVMsgVersionDBManager::sharedInstance()->openDatabaseWithUserName(key);
  const auto registry = QVShareData::sharedInstance();
  registry->setCurMsgVerOfUserName(key);
  registry->setSyncMessageRequestTimes({});
  registry->setSyncMessageVerRequest({});
}

void QVDevice::holdSessionCompletion(Completion& held, uint32_t& heldClientNo, Completion completion,
                                     uint32_t clientNo) {
  tellReplaced(std::exchange(held, std::move(completion)));
  heldClientNo = clientNo;
}

void QVDevice::tellReplaced(Completion completion) {
  if (!completion) return;
  // Its caller hears so, rather than nothing ever.
  onMainForDevice(*this, [completion = std::move(completion)](QVDevice&) {
    completion(QVError::errorWithCode(kErrCancelledByLogin));
  });
}

void QVDevice::openLoginWait(const std::string& key) {
  if (loginWait_.open && loginWait_.versionKey == key) return;
  loginWait_ = LoginWait{true, key, QVShareData::sharedInstance()->version(), 0, {}};
}

void QVDevice::noteArrivedWhileLoginWaits(uint64_t version, bool saidToExist) {
  if (!loginWait_.open) return;
  loginWait_.newest = std::max(loginWait_.newest, version);
  if (!saidToExist) return;
  auto& announced = loginWait_.announced;
  announced.insert(version);
  // As the store keeps them: beyond its cap, the one below the newest goes to the crossing rule.
  if (announced.size() > QVMsgVersionDBManager::kKnownVersionsMax) announced.erase(std::prev(announced.end(), 2));
}

void QVDevice::askWhatTheWaitBrought(const LoginWait& wait, uint64_t above) {
  // The report cleared the gaps: those below what came are recorded again, so that no delivery
  // passes them.
  const uint64_t from = std::max(above, QVShareData::sharedInstance()->version());
  if (!wait.open || wait.newest <= from) return;
  QVMsgVersionDBManager::sharedInstance()->insertIntervalBVerIncludeEVer(from, wait.newest);
}

void QVDevice::onConnectReport(uint32_t clientNo, int32_t reason, const std::string& json) {
  const bool replaced = replacedLogins_.contains(clientNo);
  if (reason != kQVAnswerConnecting) {
    if (clientNo == awaitedLogin_) awaitedLogin_ = 0;
    replacedLogins_.erase(clientNo);
  }
  // A login a later one replaced says nothing of the session that follows (it may be another
  // identity's), and a replaced login's 171141 says nothing at all: the later login decides.
  if (replaced || reason == kErrCancelledByLogin) {
    printDebugLog(foundation::format("onConnect of a replaced login clientNo=%d,reason=%d", clientNo, reason));
    if (reason != kQVAnswerConnecting) {
      onMainForDevice(*this, [clientNo, error = QVError::errorWithCode(reason)](QVDevice& device) {
        device.reportLoginBlock(clientNo, error);
      });
    }
    return;
  }
  // "Connecting": a login of the core's own is sent. Any other report ends the wait.
  if (reason == kQVAnswerConnecting) openLoginWait(versionKey());
  LoginWait wait;
  if (reason != kQVAnswerConnecting) wait = std::exchange(loginWait_, LoginWait{});
  // A wait of another identity's says nothing of this one's versions.
  if (wait.versionKey != versionKey()) wait = LoginWait{};
  QVError error = QVError::errorWithCode(reason);
  const auto store = QVMsgVersionDBManager::sharedInstance();
  store->deleteAllInvalidMessage();
  const auto parsed = foundation::json::parse(json);
  if (!parsed) {
    if (reason == kAnswerOk) error = QVError::errorWithNSError(net::Error::notJson());
    onMainForDevice(*this, [clientNo, error](QVDevice& device) { device.reportLoginBlock(clientNo, error); });
    askWhatTheWaitBrought(wait, 0);
    return;
  }
  const foundation::Value& answer = *parsed;
  const bool kickedOff = foundation::intValue(foundation::get(answer, "authState")) == 1;
  if (kickedOff) {
    error.setErrorCode(kQVErrorKickedOff);
    error.setErrorDescription(foundation::textOf(foundation::get(answer, "kickoffText")));
  }
  onMainForDevice(*this, [clientNo, error](QVDevice& device) { device.reportLoginBlock(clientNo, error); });
  if (error.errorCode() != kAnswerOk || kickedOff) {
    askWhatTheWaitBrought(wait, 0);
    return;
  }

  if (foundation::intValue(foundation::get(answer, "offlinecall")) == 1) {
    const auto callId = onNeedGetOfflineOfCallId();
    uint32_t clientNo = 0;
    KRTClient::queryOfflineCall(&clientNo, callId ? callId->c_str() : nullptr);
  }

  // Message versions: where the delivery resumes and which offline versions are fetched.
  const uint64_t newest = foundation::unsignedValue(foundation::get(answer, "version"));
  syncCrossedUnasked_.store(false);
  startOfflinePhase(answer, newestKeptInOrder(newest, "onConnectReport"), newest, wait);
  // The new session asks at once, whatever pause the last one left.
  endSyncPause();
  syncAwaitsLogin_.store(false);

  if (foundation::UserDefaults::standard().integerFor(kQVDeviceInfoReportKey) != kAnswerOk) {
    onMainForDevice(*this, [](QVDevice& device) { device.reportDeviceDetailInfo(); });
  }
  onMainForDevice(*this, [apple = foundation::get(answer, "apple")](QVDevice& device) {
    device.reportDeviceToken(apple);
  });
  onMainForDevice(*this, [linkId = foundation::textOf(foundation::get(answer, "linkid"))](QVDevice& device) {
    device.reportServerLinkId(linkId);
  });
  onMainForDevice(*this, [version = foundation::unsignedValue(foundation::get(answer, "pversion"))](QVDevice& device) {
    device.reportPersonVersion(version);
  });
  onMainForDevice(*this, [answer](QVDevice& device) { device.reportSoftVersion(answer); });
  // After the login state is set on the main thread, delivery and sync go back to the parse
  // queue, with every other run of them: a loop on the main thread beside one on the queue
  // could hand the same record over twice.
  onMainForDevice(*this, [](QVDevice& device) {
    device.executeParseLocked([weak = device.weakSelf<QVDevice>()] {
      if (const auto current = weak.lock()) {
        current->reportMessage();
        current->syncMessageDevice();
      }
    });
  });
}

void QVDevice::reportLoginBlock(uint32_t clientNo, const QVError& error) {
  const int64_t code = error.errorCode();
  const bool own = loginBlock_ && clientNo == loginClientNo_ && code != kQVAnswerConnecting;
  if (own) {
    const Completion completion = std::exchange(loginBlock_, nullptr);
    if (code != kErrCancelledByLogin) setIsRegisted(code == kAnswerOk);
    completion(error);
    return;
  }
  // A replaced login's end is no state of the connection.
  if (code == kErrCancelledByLogin) return;
  // "Connecting" (a login about to be sent) leaves the session as it was. A logged-in session
  // hears it whenever it logs in again (the chat screen does on every opening) or relinks; a send
  // meanwhile goes to the core, which puts it on the link behind the login, instead of being
  // refused as not logged in and lost.
  if (code != kQVAnswerConnecting) setIsRegisted(code == kAnswerOk);
  const auto target = delegate();
  if (!target) return;
  target->onConnected(error);
  if (code == kQVAnswerConnecting) {
    target->onConnectState(kQVConnectStateConnecting, std::nullopt);
  } else if (code == kAnswerOk) {
    target->onConnectState(kQVConnectStateConnected, std::nullopt);
  } else {
    target->onConnectState(kQVConnectStateFailed, error);
  }
}

void QVDevice::logout(Completion completion) {
  syncAwaitsLogin_.store(true);
  uint32_t clientNo = 0;
  const int result = KRTClient::logout(&clientNo);
  if (result != 0) {
    if (!completion) return;
    performBlockOnMainThread([completion = std::move(completion), error = QVError::errorWithCode(result)] {
      completion(error);
    });
    return;
  }
  holdSessionCompletion(logoutBlock_, logoutClientNo_, std::move(completion), clientNo);
}

void QVDevice::reportLogoutBlock(uint32_t clientNo, const QVError& error) {
  const bool afterTheLastLogin = lastLoginClientNo_ == 0 || KRTClient::askedBefore(lastLoginClientNo_, clientNo);
  if (error.errorCode() == kAnswerOk && afterTheLastLogin) {
    setUsername({});
    if (messageManagerImp_) messageManagerImp_->setSenderName({});
  }
  if (!logoutBlock_ || clientNo != logoutClientNo_) return;
  const Completion completion = std::exchange(logoutBlock_, nullptr);
  completion(error);
}

void QVDevice::reportServerLinkId(const std::string& linkId) {
  if (linkId.empty()) return;
  std::lock_guard lock(accountLock_);
  linkerid_ = linkId;
}

void QVDevice::reportPersonVersion(uint64_t version) {
  if (const auto target = delegate()) target->onServicePersonVersion(version);
}

void QVDevice::reportSoftVersion(const foundation::Value& answer) {
  const std::string version = foundation::textOf(foundation::get(answer, "softVersion"));
  if (version.empty()) return;
  if (const auto target = delegate()) {
    target->onSoftVersion(version, foundation::longLongValue(foundation::get(answer, "updateMode")),
                          foundation::textOf(foundation::get(answer, "updatedesc")));
  }
}

std::string QVDevice::versionKey() const {
  std::lock_guard lock(accountLock_);
  return versionKey_;
}

std::string QVDevice::linkerid() const {
  std::lock_guard lock(accountLock_);
  return linkerid_;
}

void QVDevice::onHistoryMessageCountWithNumber(int64_t count) {
  if (const auto target = delegate()) target->onOfflineMessageCount(count > 0 ? static_cast<uint64_t>(count) : 0);
}

int64_t QVDevice::onCountHistoryToGet() {
  const auto target = delegate();
  return target ? target->onGetOfflineMessage() : -1;
}

void QVDevice::needToGetHistoryMessage() { isHaveHistory_.store(true); }

std::optional<std::string> QVDevice::onNeedGetOfflineOfCallId() {
  const auto target = delegate();
  return target ? target->onGetOfflineCallId() : std::nullopt;
}

void QVDevice::startOfflinePhase(const foundation::Value& answer, uint64_t server, uint64_t announced,
                                 const LoginWait& wait) {
  const auto registry = QVShareData::sharedInstance();
  const auto store = QVMsgVersionDBManager::sharedInstance();
  offlineMsgVerEnd_.store(server);
  // What was delivered while the answer was awaited lies above the server's count: only a count
  // below where the delivery stood before says the server counts afresh.
  const uint64_t before = wait.open ? std::min(registry->version(), wait.localAtOpen) : registry->version();
  if (server < before) {
    // The old count's records go before the delivery moves down among them; what the server
    // named after it counted, and the delivery has not passed, stays said to exist.
    store->clearSDKMessageVerTable({wait.announced.upper_bound(registry->version()), wait.announced.end()});
    registry->setVersion(server);
  }
  // A version said to exist above the newest was of a count the server has restarted since,
  // unless it came after the server counted.
  store->forgetKnownVersionsAbove(std::max(server, wait.newest));
  const uint64_t history = foundation::unsignedValue(foundation::get(answer, "historyver"));
  const uint64_t local = registry->version();
  if ((local == 0 || local < history) && server >= history) registry->setVersion(history);
  const uint64_t start = registry->version();
  syncLastMessage_ = start;
  const uint64_t waiting = server > start ? server - start : 0;
  // A count far beyond any backlog is a version announced ahead of the messages: the app is
  // told a bounded number; what is fetched is not bounded by it.
  onHistoryMessageCountWithNumber(static_cast<int64_t>(std::min<uint64_t>(waiting, kOfflineCountMax)));
  const int64_t wanted = onCountHistoryToGet();
  printDebugLog(foundation::format("version=%llu,localversion=%llu, wantToGetCount=%lld", server, start, wanted));
  if (waiting > 0 && wanted == 0) {
    registry->setVersion(server);
    syncLastMessage_ = server;
  } else if (waiting > 0) {
    // All of them, or the newest `wanted`.
    const uint64_t fetched = wanted < 0 ? waiting : std::min(static_cast<uint64_t>(wanted), waiting);
    syncLastMessage_ = server - fetched;
    store->insertIntervalBVerIncludeEVer(server - fetched, server);
    if (server == announced) store->noteVersionExists(server);
    needToGetHistoryMessage();
  }
  // What came while the answer was awaited lies above the server's count: asked as before it.
  askWhatTheWaitBrought(wait, server);
}
