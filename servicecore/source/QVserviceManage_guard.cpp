// The request-rate guard: a fixed window opened by the first request after the previous window
// has ended admits that request and 300 more, whatever their type. Message sync and its version
// confirmations are the client's own background work: they take at most kBackgroundMax of a
// window, so that the user always has the rest, and are paced through it (a share per slice, not
// all at its start; a confirmation at most once a slice, as a later one says all an earlier one
// did); when they may not go they wait (held, not failed). The user's requests are refused once
// the window is full, except a logout, which waits for the next window.
// Windows and slices are measured on the steady clock: a change of the system's time must
// neither keep a window open for the hour it was set back nor end it early.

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

constexpr int64_t kProtectWindowSeconds = 60;
// Requests a window admits after its opening one.
constexpr int32_t kProtectMaxRequests = 300;
// Background requests: at most this many of a window, so that 110 are always the user's (a
// burst of 100 sends and the logout after it fit whatever the sync spent), and at most
// kBackgroundPerSlice more in each slice of the window that has begun.
constexpr int32_t kBackgroundMax = 190;
constexpr int64_t kBackgroundSliceSeconds = 5;
constexpr int32_t kBackgroundPerSlice = 16;
// Background requests waiting for room. The client keeps one sync request out at a time and
// confirmations replace each other, so this is never reached by the client's own work.
constexpr std::size_t kHeldBackgroundMax = 64;

bool IsBackgroundRequest(uint32_t type) {
  return type == qvproto::kSyncMessageType || type == qvproto::kConfirmMessageType;
}

}  // namespace

bool QVserviceManage::ProtectServerCheck(const ServiceMessage& record) {
  const int64_t now = GetSteadySeconds();
  if (now - protectWindowStart_ > kProtectWindowSeconds) {
    protectWindowStart_ = now;
    protectCount_ = 0;
    protectBackgroundCount_ = 0;
    protectConfirmSlice_ = record.type == qvproto::kConfirmMessageType ? 0 : -1;
    return true;
  }
  const bool full = protectCount_ >= kProtectMaxRequests;
  if (IsBackgroundRequest(record.type)) {
    if (BackgroundMayGo(now, record.type)) {
      ++protectCount_;
      ++protectBackgroundCount_;
      if (record.type == qvproto::kConfirmMessageType) protectConfirmSlice_ = SliceOf(now);
      return true;
    }
    if (HoldForRoom(record)) return false;
  } else if (!full) {
    ++protectCount_;
    return true;
  } else if (record.type == qvproto::kLogoutType) {
    // Refusing a logout would leave the user signed in: it waits for the next window, a newer
    // one in place of an older.
    heldLogout_ = record;
    NoteHeld();
    QV_TRACE("ProtectServerCheck,HOLD,type=%d, protoclientNo=%u\n", static_cast<int32_t>(record.type), record.clientNo);
    return false;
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

bool QVserviceManage::WindowHasRoom(int64_t now) const {
  return now - protectWindowStart_ > kProtectWindowSeconds || protectCount_ < kProtectMaxRequests;
}

int64_t QVserviceManage::SliceOf(int64_t now) const { return (now - protectWindowStart_) / kBackgroundSliceSeconds; }

bool QVserviceManage::BackgroundMayGo(int64_t now, uint32_t type) const {
  if (now - protectWindowStart_ > kProtectWindowSeconds) return true;
  if (type == qvproto::kConfirmMessageType && protectConfirmSlice_ == SliceOf(now)) return false;
  const int64_t allowed = std::min<int64_t>((SliceOf(now) + 1) * kBackgroundPerSlice, kBackgroundMax);
  return protectCount_ < kProtectMaxRequests && protectBackgroundCount_ < allowed;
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
  NoteHeld();
  QV_TRACE("ProtectServerCheck,HOLD,type=%d, protoclientNo=%u\n", static_cast<int32_t>(record.type), record.clientNo);
  return true;
}

bool QVserviceManage::TakeHeldLogout(ServiceMessage& record, int64_t now) {
  if (!heldLogout_ || !WindowHasRoom(now)) return false;
  record = std::move(*heldLogout_);
  heldLogout_.reset();
  NoteHeld();
  return true;
}

bool QVserviceManage::TakeHeldBackground(ServiceMessage& record, int64_t now) {
  const auto ready = std::find_if(heldBackground_.begin(), heldBackground_.end(),
                                  [&](const ServiceMessage& held) { return BackgroundMayGo(now, held.type); });
  if (ready == heldBackground_.end()) return false;
  record = std::move(*ready);
  heldBackground_.erase(ready);
  NoteHeld();
  return true;
}

void QVserviceManage::DropHeldBackground() {
  for (const ServiceMessage& held : heldBackground_) PutLocalAnswer(held.type, held.clientNo, kErrCancelledByLogin);
  heldBackground_.clear();
  NoteHeld();
}

void QVserviceManage::NoteHeld() {
  std::lock_guard guard(heldLock_);
  heldClientNos_.clear();
  for (const ServiceMessage& held : heldBackground_) heldClientNos_.insert(held.clientNo);
  if (heldLogout_) heldClientNos_.insert(heldLogout_->clientNo);
  heldRoomOpensAt_ = 0;
}

void QVserviceManage::NoteRoomOpensAt(double at) {
  std::lock_guard guard(heldLock_);
  heldRoomOpensAt_ = at;
}

std::optional<double> QVserviceManage::HeldForRoomUntil(uint32_t clientNo) const {
  std::lock_guard guard(heldLock_);
  if (!heldClientNos_.contains(clientNo)) return std::nullopt;
  return heldRoomOpensAt_;
}

double QVserviceManage::RoomOpensAt(int64_t now) const {
  const int64_t elapsed = now - protectWindowStart_;
  // The next window; for background work the next slice, while the window has room.
  int64_t opens = protectWindowStart_ + kProtectWindowSeconds + 1;
  if (!heldBackground_.empty() && protectCount_ < kProtectMaxRequests &&
      protectBackgroundCount_ < kBackgroundMax && elapsed + kBackgroundSliceSeconds <= kProtectWindowSeconds) {
    opens = protectWindowStart_ + (elapsed / kBackgroundSliceSeconds + 1) * kBackgroundSliceSeconds;
  }
  return static_cast<double>(std::clamp<int64_t>(opens, now + 1, now + kProtectWindowSeconds + 1));
}
