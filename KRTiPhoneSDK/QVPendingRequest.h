#pragma once

#include <memory>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVError.h"
#include "KRTiPhoneSDK/QVResultDictionary.h"

// Finishing a pending request. The record of the answer's client sequence number leaves the
// registry before its completion runs, so nothing the completion starts (a new request, which may
// be given the same number) can meet the old record or lose its own to a late removal.

// The answer's record, taken out of the registry; null when nobody waits for the answer.
std::shared_ptr<QVCallBackBlock> takePendingRequest(const QVResultDictionary& result);

// The answer's result code as an error.
QVError pendingAnswerError(const QVResultDictionary& result);

// Takes the answer's record and hands it with the answer's error to `finish`; an answer nobody
// waits for is dropped.
template <class Finish>
void finishPendingRequest(const QVResultDictionary& result, Finish finish) {
  const auto record = takePendingRequest(result);
  if (record) finish(*record, pendingAnswerError(result));
}
