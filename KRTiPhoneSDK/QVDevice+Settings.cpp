// The facade's settings for the core: log switches, the move to the background and back, the
// private cloud, the fixed service address, the server environment and the access server.

#include <random>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVDeviceSettings.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "servicecore/source/KRTClient.h"

namespace {

// The SDK version is part of the name, so each version traces into its own file.
constexpr const char* kTraceFileFormat = "sdk2016_v%@.log";
constexpr const char* kExceptionLogFile = "exception.log";
constexpr int32_t kDetailTraceLevel = 1;

// Pairs the working copy's name in the caches directory with the name of the bundled file it is
// made from.
struct ServerEnvironment {
  const char* copy;
  const char* bundleFile;
};
constexpr ServerEnvironment kNormalEnvironment{"config.data", "ServerAddr.xml"};
constexpr ServerEnvironment kSandboxEnvironment{"config_sandbox.data", "ServerAddr_SandBox.xml"};

// Both ends of the distribution are included, hence count - 1: three addresses give an index from
// 0 to 2. The count must be at least 1, as 0 - 1 wraps around. Each thread seeds its own generator
// once, so no lock is needed.
std::size_t pickServiceAddress(std::size_t count) {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<std::size_t>(0, count - 1)(generator);
}

}  // namespace

void QVDevice::OC_SDK_LOG_OPEN(const foundation::Notification&) { isOpenLog_.store(true); }

// Switches on the core's own trace, written to the documents directory; the facade's log has its
// separate switch in isOpenLog_.
void QVDevice::CPPSDK_LOG_OPEN(const foundation::Notification&) {
  const std::string documents = foundation::files::documentsDir();
  const std::string traceFile = documents + "/" + foundation::format(kTraceFileFormat, kQVSdkVersion);
  const std::string exceptionLog = documents + "/" + kExceptionLogFile;
  KRTClient::setTraceFlag(true, traceFile.c_str(), kDetailTraceLevel, exceptionLog.c_str(), "", -1, -1);
}

void QVDevice::printDebugLog(std::string_view text) const {
  // The switch is tested only here, after the caller has built the text. Where that is costly,
  // test isOpenLog first, as onSyncMessage does before formatting its JSON.
  if (isOpenLog_.load()) foundation::log("QVDeviceSDK LOG:%@", text);
}

// A call in progress keeps its audio and so its link: only an idle client lets the link go.
void QVDevice::appDidEnterBackgroundFun(const foundation::Notification&) {
  printDebugLog("appWillResignActiveFun");
  isAppBackgound_.store(true);
  const bool recording = KRTClient::getRecordingStatus();
  foundation::log("getRecordingStatus=%d", recording);
  if (!recording) KRTClient::iphoneFrontToBack();
}

void QVDevice::appWillEnterForegroundFun(const foundation::Notification&) {
  printDebugLog("[KRTCallService]appWillEnterForegroundFun");
  const int64_t networkType = networkTypeFromReachability();
  curNetWorkType_.store(networkType);
  isAppBackgound_.store(false);
  // Asked afresh, since a call may have begun or ended while the app was in the background.
  const bool recording = KRTClient::getRecordingStatus();
  foundation::log("getRecordingStatus=%d", recording);
  setCurNetWorkType(networkType, !recording);
}

void QVDevice::setPrivateCloudCompanyId(const std::string& companyId, const std::string& companyPwd) {
  // Both values are needed. If either is empty the earlier pair stays in force, while the DNS
  // setting below is still applied. The stored pair also goes out with reportDeviceDetailInfo.
  if (!companyId.empty() && !companyPwd.empty()) {
    companyId_ = companyId;
    companyPwd_ = companyPwd;
    KRTClient::setPrivateCloud(companyId.c_str(), companyPwd.c_str());
  }
  KRTClient::setServerFileDns(false, nullptr, 0);
}

void QVDevice::setServiceIp(const std::string& serviceIp, int32_t port, const std::string& softVersion) {
  const auto settings = QVDeviceSettings::current();
  // One configured address is picked at random on each call. It is paired with the configured
  // servicePort, whereas the port argument belongs to serviceIp.
  const std::string& accessServer = settings->serviceAddresses[pickServiceAddress(settings->serviceAddresses.size())];
  KRTClient::setServiceAddr(softVersion.c_str(), serviceIp.c_str(), port, accessServer.c_str(),
                            settings->servicePort);
}

int QVDevice::SwitchServerEvn(bool sandbox) {
  const ServerEnvironment& environment = sandbox ? kSandboxEnvironment : kNormalEnvironment;
  const std::string copy = foundation::files::cachesDir() + "/" + environment.copy;
  // The bundled file is copied only when the caches hold no copy; an existing copy is used as it
  // stands.
  if (!foundation::files::exists(copy)) {
    const std::string source = getResourceBundlePath(environment.bundleFile);
    // Returning here leaves isSandbox_ and the core's servers as they were.
    if (source.empty() || !foundation::files::exists(source)) return kQVErrorServerFileMissing;
    foundation::files::copy(source, copy);
  }
  isSandbox_ = sandbox;
  return KRTClient::setServerArr(copy.c_str(), kQVSdkVersion, sandbox ? 1 : 0);
}

void QVDevice::setDisplayAuthWarn(bool warn) { QVShareData::sharedInstance()->setIsDisplayAuthWarn(warn); }

std::string QVDevice::getLVSIP() const {
  {
    std::lock_guard lock(lvsLock_);
    // Returns a copy made under the lock, so a later onChoiceLvsIP cannot change the string in the
    // caller's hands. The fallback needs no lock, as it comes from the settings.
    if (!lvsIP_.empty()) return lvsIP_;
  }
  return QVDeviceSettings::current()->fallbackLvsAddress;
}

// An empty string brings the fallback address back into use in getLVSIP.
void QVDevice::onChoiceLvsIP(std::string hostAndPort) {
  std::lock_guard lock(lvsLock_);
  lvsIP_ = std::move(hostAndPort);
}
