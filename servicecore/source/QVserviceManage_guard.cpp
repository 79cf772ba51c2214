// The request-rate guard: at most 301 of the user's requests a minute reach the server. Message
// sync and its version confirmations are the client's own background work: they never take
// room the user's requests need. They are paced through the minute (a share per slice of it,
// not all at its start), go only while the minute has room left, and wait (held, not failed)
// when they may not go; what the user asks for is refused only for the user's own count, and a
// logout never.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// A fixed window opened by the first request after the previous window has ended; it admits
// that request and this many more of the user's.
constexpr int64_t kProtectWindowSeconds = 60;
constexpr int32_t kProtectMaxRequests = 300;
// Background requests: this many more in each slice of the window that has begun (at most 240
// a window), and none once the window's requests reached kProtectMaxRequests.
constexpr int64_t kBackgroundSliceSeconds = 5;
constexpr int32_t kBackgroundPerSlice = 20;
// Background requests waiting for room. The client keeps one sync request out at a time and
// confirmations replace each other, so this is never reached by the client's own work.
constexpr std::size_t kHeldBackgroundMax = 64;

bool IsBackgroundRequest(uint32_t type) {
  return type == qvproto::kSyncMessageType || type == qvproto::kConfirmMessageType;
}

}  // namespace

bool QVserviceManage::ProtectServerCheck(const ServiceMessage& record) {
  const int64_t now = GetTimeSeconds();
  if (now - protectWindowStart_ > kProtectWindowSeconds) {
    protectWindowStart_ = now;
    protectCount_ = 0;
    protectUserCount_ = 0;
    protectBackgroundCount_ = 0;
    return true;
  }
  if (IsBackgroundRequest(record.type)) {
    if (BackgroundMayGo(now)) {
      ++protectCount_;
      ++protectBackgroundCount_;
      return true;
    }
    if (HoldForRoom(record)) return false;
  } else if (protectUserCount_ < kProtectMaxRequests || record.type == qvproto::kLogoutType) {
    // A logout ends the session's requests: refusing it would leave the user signed in.
    ++protectCount_;
    ++protectUserCount_;
    return true;
  }
  QV_TRACE("ProtectServerCheck,ERR,ret=%d,type=%d, protoclientNo=%u\n", kErrRateGuard,
           static_cast<int32_t>(record.type), record.clientNo);
  if (record.type == qvproto::kCallSignallingType) {
    PostCallEvent(record.callId, CallMsg_Connector_Expired);
  } else if (record.type != kKeepAliveMarkerType) {  // a heartbeat has no caller to answer
    PutLocalAnswer(record.type, record.clientNo, kErrRateGuard);
  }
  return false;
}

bool QVserviceManage::BackgroundMayGo(int64_t now) const {
  if (now - protectWindowStart_ > kProtectWindowSeconds) return true;
  const int64_t slices = std::min<int64_t>((now - protectWindowStart_) / kBackgroundSliceSeconds + 1,
                                           kProtectWindowSeconds / kBackgroundSliceSeconds);
  return protectCount_ < kProtectMaxRequests && protectBackgroundCount_ < slices * kBackgroundPerSlice;
}

bool QVserviceManage::HoldForRoom(const ServiceMessage& record) {
  if (record.type == qvproto::kConfirmMessageType) {
    // A confirmation names the newest version the client holds: a later one says all an
    // earlier one did. Nobody waits for its answer.
    const auto held = std::find_if(heldBackground_.begin(), heldBackground_.end(), [](const ServiceMessage& waiting) {
      return waiting.type == qvproto::kConfirmMessageType;
    });
    if (held != heldBackground_.end()) {
      *held = record;
    } else if (heldBackground_.size() < kHeldBackgroundMax) {
      heldBackground_.push_front(record);  // it overtakes what waits, as in the queue
    } else {
      return false;
    }
  } else if (heldBackground_.size() < kHeldBackgroundMax) {
    heldBackground_.push_back(record);
  } else {
    return false;
  }
  QV_TRACE("ProtectServerCheck,HOLD,type=%d, protoclientNo=%u\n", static_cast<int32_t>(record.type), record.clientNo);
  return true;
}

bool QVserviceManage::TakeHeldBackground(ServiceMessage& record) {
  if (heldBackground_.empty() || !BackgroundMayGo(GetTimeSeconds())) return false;
  record = std::move(heldBackground_.front());
  heldBackground_.pop_front();
  return true;
}

void QVserviceManage::DropHeldBackground() {
  for (const ServiceMessage& held : heldBackground_) PutLocalAnswer(held.type, held.clientNo, kErrCancelledByLogin);
  heldBackground_.clear();
}

int32_t QVserviceManage::SecondsToBackgroundRoom() const {
  const int64_t now = GetTimeSeconds();
  const int64_t elapsed = now - protectWindowStart_;
  // The next slice, or the next window once the window's requests or slices are spent.
  int64_t opens = protectWindowStart_ + kProtectWindowSeconds + 1;
  if (protectCount_ < kProtectMaxRequests && elapsed + kBackgroundSliceSeconds <= kProtectWindowSeconds) {
    opens = protectWindowStart_ + (elapsed / kBackgroundSliceSeconds + 1) * kBackgroundSliceSeconds;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(opens - now, 1, kProtectWindowSeconds + 1));
}
