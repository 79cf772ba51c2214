// The generic answers: a pending request finished with the objects its own record keeps.

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVPendingRequest.h"

// Finishes a pending request by giving its completion the error and one or two objects, taken
// either from the record or from the answer's callback data. Each method passes
// finishPendingRequest a lambda that skips a record without the matching completion and copies
// what the main-thread block needs.
void QVDevice::onCallbackReason_Argv1(const QVResultDictionary& result) {
  finishPendingRequest(result, [this](const QVCallBackBlock& record, const QVError& error) {
    if (auto completion = record.oneObjectCompletion()) {
      performBlockOnMainThread([completion, error, argv1 = record.argv1] { completion(error, argv1); });
    }
  });
}

void QVDevice::onCallbackReason_Argv1_Argv2(const QVResultDictionary& result) {
  finishPendingRequest(result, [this](const QVCallBackBlock& record, const QVError& error) {
    if (auto completion = record.twoObjectCompletion()) {
      performBlockOnMainThread(
          [completion, error, argv1 = record.argv1, argv2 = record.argv2] { completion(error, argv1, argv2); });
    }
  });
}

void QVDevice::onCallbackReason_CallBackData(const QVResultDictionary& result) {
  finishPendingRequest(result, [this, &result](const QVCallBackBlock& record, const QVError& error) {
    if (auto completion = record.oneObjectCompletion()) {
      // The data is copied into the block because `result` is only borrowed and may be gone when
      // the block runs.
      performBlockOnMainThread(
          [completion, error, data = result[kQVResultCallbackData]] { completion(error, data); });
    }
  });
}
