#include "KRTiPhoneSDK/QVDevice.h"

#include <utility>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVDeviceSettings.h"
#include "KRTiPhoneSDK/QVMainThread.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMeetingManagerImplement.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/dispatch.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "platform/media/audio_player.h"
#include "platform/net/reachability.h"
#include "platform/net/telephony.h"
#include "platform/ui/application.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {

constexpr const char* kResourceBundleName = "KRTSDKBundle.bundle";
constexpr const char* kServerFileCopy = "config.data";
constexpr const char* kServerFileInBundle = "ServerAddr.xml";

// The current facade, for the core's events. Raw pointer: it names the facade whose shut-down
// may clear the reference, the weak one is what callers get.
std::mutex currentLock;
std::weak_ptr<QVDevice> currentDevice;
const QVDevice* currentRaw = nullptr;

void setCurrentDevice(const std::shared_ptr<QVDevice>& device) {
  std::lock_guard lock(currentLock);
  currentDevice = device;
  currentRaw = device.get();
}

void clearCurrentDevice(const QVDevice* device) {
  std::lock_guard lock(currentLock);
  if (currentRaw != device) return;
  currentDevice.reset();
  currentRaw = nullptr;
}

// The facade's destructor shuts the core down and joins its threads: it must not run on a core
// thread or the parse queue, which may hold the last reference for a moment. The last release
// there hands the facade to a task of the main loop, which destroys it when the task runs or is
// dropped.
void releaseOnMainThread(QVDevice* device) {
  auto owned = std::make_shared<std::unique_ptr<QVDevice>>(device);
  if (foundation::isMainThread()) return;
  foundation::RunLoop::main().post([owned] {});
}

// Each notification reaches the facade only while it lives.
template <void (QVDevice::*handler)(const foundation::Notification&)>
foundation::Observation observeFor(const std::weak_ptr<QVDevice>& weak, std::string name) {
  return foundation::NotificationCenter::defaultCenter().observe(
      std::move(name), [weak](const foundation::Notification& notification) {
        if (auto device = weak.lock()) (device.get()->*handler)(notification);
      });
}

}  // namespace

// What sharedInstance() hands out: the facade, kept alive by its owner. Core events and parse
// items hold the facade itself only for a moment; when the owner goes (at the end of the
// process on the main thread, from resetShared()), it stops the facade and waits for those
// moments to pass, so that its own release is the last one and every thread of the client and
// the core is joined before it returns.
namespace {
class QVDeviceOwner {
 public:
  explicit QVDeviceOwner(std::shared_ptr<QVDevice> device) : device_(std::move(device)) {}
  QVDeviceOwner(const QVDeviceOwner&) = delete;
  QVDeviceOwner& operator=(const QVDeviceOwner&) = delete;
  ~QVDeviceOwner() {
    device_->shutDown();
    device_->drainParseQueue();
  }

  QVDevice* get() const { return device_.get(); }

 private:
  std::shared_ptr<QVDevice> device_;
};
}  // namespace

std::shared_ptr<QVDevice> QVDevice::sharedInstance() {
  return foundation::Shared<QVDevice>::instance([] {
    std::shared_ptr<QVDevice> device(new QVDevice(), releaseOnMainThread);
    device->didInit();
    auto owner = std::make_shared<QVDeviceOwner>(std::move(device));
    return std::shared_ptr<QVDevice>(owner, owner->get());
  });
}

std::shared_ptr<QVDevice> QVDevice::current() {
  std::lock_guard lock(currentLock);
  return currentDevice.lock();
}

QVDevice::QVDevice()
    : parseQueue_(dispatch::Queue::serial(foundation::format("parseQueue_fromService_.%@", *this))) {}

// Start-up. A failed step is logged and the first failure kept; the steps after it still run:
// the core refuses by itself what it cannot do.
void QVDevice::didInit() {
  const auto settings = QVDeviceSettings::current();
  companyId_ = settings->companyId;
  companyPwd_ = settings->companyPwd;
  QVShareData::sharedInstance()->setIsDisplayAuthWarn(false);
  setCurrentDevice(self<QVDevice>());
  registReachabilty();
  handleSystemCallEvent();

  const KRTClientCallbacks callbacks = qvClientCallbacks();
  checkStartupStep("initialize", KRTClient::initialize(&callbacks));
  checkStartupStep("setEncryptEnabled", KRTClient::setEncryptEnabled(true));
  const std::string serverFile = foundation::files::cachesDir() + "/" + kServerFileCopy;
  copyServerFileIfMissing(serverFile, kServerFileInBundle);
  isSandbox_ = false;
  checkStartupStep("setServerArr", KRTClient::setServerArr(serverFile.c_str(), kQVSdkVersion, 0));

  const std::weak_ptr<QVDevice> weak = weakSelf<QVDevice>();
  messageManagerImp_ = foundation::make<QVMessageManagerImplement>(weak);
  if (KRTClient::isVoipSupported()) {
    VoIPManagerImp_ = foundation::make<QVVoIPManagerImplement>(weak);
    meetingManagerImp_ = foundation::make<QVMeetingManagerImplement>(weak);
  }

  sdkLogObservation_ = observeFor<&QVDevice::OC_SDK_LOG_OPEN>(weak, kQVSdkLogNotification);
  detailSdkLogObservation_ = observeFor<&QVDevice::CPPSDK_LOG_OPEN>(weak, kQVDetailSdkLogNotification);
  backgroundObservation_ =
      observeFor<&QVDevice::appDidEnterBackgroundFun>(weak, ui::notify::kApplicationDidEnterBackground);
  foregroundObservation_ =
      observeFor<&QVDevice::appWillEnterForegroundFun>(weak, ui::notify::kApplicationWillEnterForeground);
  holdVersionWrites();
  networkInfo_ = foundation::make<net::TelephonyNetworkInfo>();
}

QVDevice::~QVDevice() {
  shutDown();
  releaseBlocksOnMainThread();
}

// Late core events are dropped from the first line on; unInitialize joins every thread of the
// core, so no new item reaches the parse queue after it.
void QVDevice::shutDown() {
  if (isShutDown_.exchange(true)) return;
  clearCurrentDevice(this);
  uint32_t clientNo = 0;
  KRTClient::logout(&clientNo);
  KRTClient::unInitialize();
  if (networkReachablity_) networkReachablity_->stopNotifier();
  stopHoldingVersionWrites();
}

// Items queued before it have run (and let the facade go) when it returns; an item that runs
// after it finds the facade gone.
void QVDevice::drainParseQueue() { parseQueue_->sync([] {}); }

void QVDevice::checkStartupStep(const char* step, int code) {
  if (code == 0) return;
  // Without a core every later step is refused for that one reason: it was told already.
  if (code == kErrNoCore && startupError_.errorCode() != 0) return;
  foundation::log("QVDevice start-up: %s failed with %d", step, code);
  if (startupError_.errorCode() == 0) startupError_ = QVError::errorWithCode(code);
}

void QVDevice::copyServerFileIfMissing(const std::string& copyPath, const char* bundleFile) {
  if (foundation::files::exists(copyPath)) return;
  const std::string source = getResourceBundlePath(bundleFile);
  if (source.empty() || !foundation::files::exists(source) || !foundation::files::copy(source, copyPath)) {
    foundation::log("QVDevice start-up: no copy of %s at %s", bundleFile, copyPath);
  }
}

void QVDevice::setDelegate(std::weak_ptr<QVDeviceDelegate> delegate) {
  std::lock_guard lock(delegateLock_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<QVDeviceDelegate> QVDevice::delegate() const {
  std::lock_guard lock(delegateLock_);
  return delegate_.lock();
}

std::shared_ptr<QVMessageManager> QVDevice::messageManager() const { return messageManagerImp_; }
std::shared_ptr<QVVoIPManager> QVDevice::VoIPManager() const { return VoIPManagerImp_; }
std::shared_ptr<QVMeetingManager> QVDevice::meetingManager() const { return meetingManagerImp_; }

std::string QVDevice::username() const {
  std::lock_guard lock(accountLock_);
  return username_;
}

void QVDevice::setUsername(std::string username) {
  std::lock_guard lock(accountLock_);
  username_ = std::move(username);
}

void QVDevice::setLoginBlock(Completion completion) {
  qvReleaseOnMainThread(std::exchange(loginBlock_, std::move(completion)));
}

void QVDevice::setLogoutBlock(Completion completion) {
  qvReleaseOnMainThread(std::exchange(logoutBlock_, std::move(completion)));
}

std::string QVDevice::getResourceBundlePath(std::string_view fileName) {
  if (fileName.empty()) return {};
  const std::string bundle = foundation::Bundle::main().path() + "/" + kResourceBundleName;
  if (!foundation::files::exists(bundle)) return {};
  return bundle + "/" + std::string(fileName);
}

void QVDevice::executeParseLocked(std::function<void()> work) { parseQueue_->async(std::move(work)); }

// The callback is all a delayed run needs: it does not keep the facade.
void QVDevice::performBlockOnMainThread(std::function<void()> block) { qvPerformOnMainThread(std::move(block)); }

void QVDevice::performBolockDelayOnCurThread(std::function<void()> block) {
  qvPerformDelayOnCurrentThread(std::move(block));
}

void QVDevice::callBlock(const std::function<void()>& block) {
  if (block) block();
}

void QVDevice::releaseBlocksOnMainThread() {
  struct Completions {
    Completion login;
    Completion logout;
  };
  qvReleaseOnMainThread(Completions{std::exchange(loginBlock_, nullptr), std::exchange(logoutBlock_, nullptr)});
}
