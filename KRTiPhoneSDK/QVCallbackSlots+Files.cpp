// Slots of file transfers (17, 19, 21) and of the deletion of received messages (25).

#include <cstdint>
#include <utility>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/format.h"
#include "servicecore/source/qverrors.h"

namespace {

// The core reports a finished transfer as 0 or 200; the facade knows only 200.
int32_t transferReason(int32_t reason) { return reason == 0 ? kAnswerOk : reason; }

}  // namespace

namespace qvslot {

void onUploadFile(uint32_t clientNo, int32_t reason, int32_t offset) {
  qvbridge::onParseQueue([clientNo, reason, offset](QVDevice& device) {
    // The offset appears only in this debug line; the handler gets the client number and the
    // reason.
    device.printDebugLog(foundation::format("onUploadFile tcpid=%d,reason=%d,offset=%d", clientNo, reason, offset));
    // An upload ends in the same handler as a sent message, with reason 0 turned into 200 by
    // transferReason.
    qvbridge::onMainThread(device, &QVDevice::onMessageSendReport,
                           QVResultDictionary(clientNo, transferReason(reason)));
  });
}

// Same steps as onUploadFile, but the result goes to the download handler.
void onDownloadFile(uint32_t clientNo, int32_t reason, int32_t offset) {
  qvbridge::onParseQueue([clientNo, reason, offset](QVDevice& device) {
    device.printDebugLog(foundation::format("onDownloadFile tcpid=%d,reason=%d,offset=%d", clientNo, reason, offset));
    qvbridge::onMainThread(device, &QVDevice::onDownloadFileCallback,
                           QVResultDictionary(clientNo, transferReason(reason)));
  });
}

void onFileTransferProgress(uint32_t clientNo, uint32_t done, uint32_t total) {
  qvbridge::onParseQueue([clientNo, done, total](QVDevice& device) {
    // Progress has no reason, so the dictionary starts empty and gets the client number by key.
    // The value is a fraction: 50 of 200 gives 0.25. The cast comes before the division, because
    // dividing the two integers would give 0 until the transfer is complete.
    QVResultDictionary progress;
    progress.set(kQVResultClientNo, clientNo);
    // A transfer of nothing has nothing left to do.
    progress.set(kQVResultCallbackData, total > 0 ? static_cast<double>(done) / total : 1.0);
    qvbridge::onMainThread(device, &QVDevice::onProgressReportCallback, std::move(progress));
  });
}

void onDeleteReadMessage(uint32_t clientNo, int32_t reason) {
  if (const auto device = QVDevice::current()) {
    device->printDebugLog(foundation::format("onDeleteReadMessage clientNo=%d,reason=%d", clientNo, reason));
  }
  // The reason goes on exactly as the core gave it: a 0 stays 0 here, unlike in the two transfer
  // slots, which pass it through transferReason.
  qvbridge::onParseQueue([clientNo, reason](QVDevice& device) {
    qvbridge::onMainThread(device, &QVDevice::onDeleteReadMessageCallBack, QVResultDictionary(clientNo, reason));
  });
}

}  // namespace qvslot
