// The registry's meeting state: long meeting ids, the application prefix and the member-video
// requests.

#include "KRTiPhoneSDK/QVShareData.h"

void QVShareData::setLongMeetingId(const std::string& shortId, const std::string& fullId) {
  std::lock_guard lock(meetingLock_);
  // A second full id for the same short id replaces the first.
  longMeetingDic_[shortId] = fullId;
}

std::string QVShareData::longMeetingId(const std::string& shortId) const {
  std::lock_guard lock(meetingLock_);
  const auto found = longMeetingDic_.find(shortId);
  // The copy is made while the lock is held, so a later replacement cannot touch it.
  return found == longMeetingDic_.end() ? std::string() : found->second;
}

std::string QVShareData::appPrefix() const {
  std::lock_guard lock(meetingLock_);
  return appPrefix_;
}

void QVShareData::setAppPrefix(std::string prefix) {
  std::lock_guard lock(meetingLock_);
  appPrefix_ = std::move(prefix);
}

void QVShareData::setMemberVideoCallBack(std::shared_ptr<QVCallBackBlock> record, int kind) {
  // The table has its own lock, so meetingLock_ is not taken. A new record replaces the one of its
  // kind, and a null record clears that kind.
  memberVideoDic_.set(kind, std::move(record));
}

std::shared_ptr<QVCallBackBlock> QVShareData::getMemberVideoCallBack(int kind) const { return memberVideoDic_.get(kind); }
