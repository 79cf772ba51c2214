/*
 * Stores and finds the registry's records and its version synchronisation state. Lookups and
 * removals by a dictionary's number first turn it into a uint32_t, then go through the plain
 * forms, so both reach the same entry. The tables lock themselves, while the two synchronisation
 * maps share syncLock_.
 */
#include "KRTiPhoneSDK/QVShareData.h"

#include <limits>
#include <optional>

#include "platform/foundation/shared.h"

namespace {

// The integer a result dictionary holds as the client sequence number, when it is one.
std::optional<uint32_t> clientNoOf(const std::any& number) {
  auto inRange = [](auto value) -> std::optional<uint32_t> {
    // Without the range test, an int64_t of 4294967296 would narrow to 0 and find the record of
    // request 0.
    if (value < 0 || static_cast<uint64_t>(value) > std::numeric_limits<uint32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<uint32_t>(value);
  };
  // any_cast matches the exact type only, so each integer type is tried in turn; an empty value or
  // a text falls through to nullopt.
  if (const auto* value = std::any_cast<uint32_t>(&number)) return *value;
  if (const auto* value = std::any_cast<int32_t>(&number)) return inRange(*value);
  if (const auto* value = std::any_cast<int64_t>(&number)) return inRange(*value);
  if (const auto* value = std::any_cast<uint64_t>(&number)) return inRange(*value);
  return std::nullopt;
}

}  // namespace

std::shared_ptr<QVShareData> QVShareData::sharedInstance() {
  return foundation::Shared<QVShareData>::instance();
}

std::shared_ptr<QVCallBackBlock> QVShareData::getCallbackOfClientNo(uint32_t clientNo) const {
  return callbackBolckDic_.get(clientNo);
}

std::shared_ptr<QVCallBackBlock> QVShareData::getCallbackOfNSClientNo(const std::any& clientNo) const {
  const auto number = clientNoOf(clientNo);
  return number ? getCallbackOfClientNo(*number) : nullptr;
}

void QVShareData::setCallback(std::shared_ptr<QVCallBackBlock> record, uint32_t clientNo) {
  callbackBolckDic_.set(clientNo, std::move(record));
}

// A null record makes the table erase the key; an unknown number changes nothing.
void QVShareData::removeCallBackForClientNo(uint32_t clientNo) { callbackBolckDic_.set(clientNo, nullptr); }

void QVShareData::removeCallBackForNSClientNo(const std::any& clientNo) {
  if (const auto number = clientNoOf(clientNo)) removeCallBackForClientNo(*number);
}

void QVShareData::setVoIPCallBack(std::shared_ptr<QVCallBackBlock> record, const std::string& callId) {
  msgIdDic_.set(callId, std::move(record));
}

std::shared_ptr<QVCallBackBlock> QVShareData::getVoIPCallBackOfCallId(const std::string& callId) const {
  return msgIdDic_.get(callId);
}

void QVShareData::removeVoIPCallBackForCallId(const std::string& callId) {
  if (!callId.empty()) msgIdDic_.set(callId, nullptr);
}


QVShareData::SyncRequests QVShareData::syncMessageVerRequest() const {
  std::lock_guard lock(syncLock_);
  // Gives a copy, so edits count only once set back whole. The lock is not held between the two
  // calls: a set made meanwhile is overwritten.
  return syncMessageVerRequest_;
}

void QVShareData::setSyncMessageVerRequest(SyncRequests requests) {
  std::lock_guard lock(syncLock_);
  syncMessageVerRequest_ = std::move(requests);
}

QVShareData::SyncFailures QVShareData::syncMessageRequestTimes() const {
  std::lock_guard lock(syncLock_);
  // Counts are copied out like the requests above, under the same lock but in a separate step, so
  // the two maps may be from different moments.
  return syncMessageRequestTimes_;
}

void QVShareData::setSyncMessageRequestTimes(SyncFailures failures) {
  std::lock_guard lock(syncLock_);
  syncMessageRequestTimes_ = std::move(failures);
}
