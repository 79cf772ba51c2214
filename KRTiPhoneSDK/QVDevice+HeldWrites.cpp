// The message road's version writes in batches. Every message used to commit its own rows in
// the version store and rewrite user defaults for its local version; now the rows wait in one
// transaction and the saved version in memory, each written about a second after the first
// write that waits. What a crash loses is only what the service gives again: the saved
// version never passes a message the app has not had, and a row lost with its transaction
// lies above the saved version, so that the next login fetches it again.

#include <memory>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"

namespace {

constexpr double kHeldVersionRowsSeconds = 1.0;

}  // namespace

void QVDevice::holdVersionWrites() {
  // The store calls this under its lock: it only schedules the commit, on the parse queue
  // (where the rows are written), and holds the queue rather than the facade.
  const std::weak_ptr<QVDevice> weak = weakSelf<QVDevice>();
  QVMsgVersionDBManager::sharedInstance()->holdWrites(
      [queue = parseQueue_] {
        queue->after(kHeldVersionRowsSeconds, [] { QVMsgVersionDBManager::sharedInstance()->commitHeldWrites(); });
      },
      // A failed commit recorded again what it lost: the sync plans afresh at once, whether or not
      // a request is out to wake it.
      [queue = parseQueue_, weak] {
        queue->async([weak] {
          if (const auto device = weak.lock()) {
            device->reportMessage();
            device->syncMessageDevice();
          }
        });
      });
  // A lowered version saved before the clearing under it is written would, after a kill, stand
  // below the old count's rows again.
  QVMsgVersionDBManager::sharedInstance()->observeClearings([](QVMsgVersionDBManager::ClearingState state) {
    const auto registry = QVShareData::sharedInstance();
    switch (state) {
      case QVMsgVersionDBManager::ClearingState::kAwaitsCommit:
        registry->holdVersionSaves();
        break;
      case QVMsgVersionDBManager::ClearingState::kWritten:
        registry->releaseVersionSaves();
        break;
      case QVMsgVersionDBManager::ClearingState::kLost:
        registry->dropHeldVersionSaves();
        break;
    }
  });
  const auto flush = [weak](const foundation::Notification&) {
    if (const auto device = weak.lock()) device->flushVersionWrites();
  };
  auto& center = foundation::NotificationCenter::defaultCenter();
  flushOnBackgroundObservation_ = center.observe(ui::notify::kApplicationDidEnterBackground, flush);
  flushOnTerminateObservation_ = center.observe(ui::notify::kApplicationWillTerminate, flush);
}

// The rows first: a saved version without its rows above it only fetches them again.
void QVDevice::flushVersionWrites() {
  QVMsgVersionDBManager::sharedInstance()->commitHeldWrites();
  QVShareData::sharedInstance()->flushDeliveredVersion();
}

void QVDevice::stopHoldingVersionWrites() {
  flushOnBackgroundObservation_.cancel();
  flushOnTerminateObservation_.cancel();
  QVMsgVersionDBManager::sharedInstance()->holdWrites(nullptr);
  QVShareData::sharedInstance()->flushDeliveredVersion();
}
