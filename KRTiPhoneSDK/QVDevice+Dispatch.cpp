// The generic answers: a pending request finished with the objects its own record keeps.

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVShareData.h"

namespace {

// Takes the pending record of the answer's client sequence number out of the registry and
// hands it with the answer's error to `finish`; an answer nobody waits for is dropped. The
// record goes before its completion runs, so nothing the completion starts can meet it.
template <class Finish>
void finishPendingRequest(const QVResultDictionary& result, Finish finish) {
  const auto registry = QVShareData::sharedInstance();
  const std::any& clientNo = result[kQVResultClientNo];
  const auto record = registry->getCallbackOfNSClientNo(clientNo);
  if (!record) return;
  registry->removeCallBackForNSClientNo(clientNo);
  finish(*record, QVError::errorWithCode(qvValueOr<int32_t>(result[kQVResultReason])));
}

}  // namespace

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
      performBlockOnMainThread(
          [completion, error, data = result[kQVResultCallbackData]] { completion(error, data); });
    }
  });
}
