/*
 * Fetches the record an answer belongs to by its client sequence number, then takes it out, and
 * reads the result code.
 */
#include "KRTiPhoneSDK/QVPendingRequest.h"

#include <any>
#include <cstdint>

#include "KRTiPhoneSDK/QVShareData.h"

std::shared_ptr<QVCallBackBlock> takePendingRequest(const QVResultDictionary& result) {
  const auto registry = QVShareData::sharedInstance();
  const std::any& clientNo = result[kQVResultClientNo];
  auto record = registry->getCallbackOfNSClientNo(clientNo);
  if (record) registry->removeCallBackForNSClientNo(clientNo);
  return record;
}

QVError pendingAnswerError(const QVResultDictionary& result) {
  // A reason that is missing or not an int32_t gives code 0.
  return QVError::errorWithCode(qvValueOr<int32_t>(result[kQVResultReason]));
}
