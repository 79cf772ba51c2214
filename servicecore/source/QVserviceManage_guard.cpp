// The request-rate guard: at most 301 requests a minute reach the server. Message sync and its
// version confirmations are the client's own background work and may spend only a share of that
// minute; beyond it they wait for the next minute instead of failing, so that what the user asks
// for (sends, calls, logout) always finds room.

#include <algorithm>
#include <cstdint>

#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// A fixed window opened by the first request after the previous window has ended; it admits
// that request and this many more.
constexpr int64_t kProtectWindowSeconds = 60;
constexpr int32_t kProtectMaxRequests = 300;
// Of which background requests may take this many: the rest is the user's.
constexpr int32_t kProtectBackgroundShare = 240;
// Background requests waiting for the next window. The client keeps one sync request out at a
// time and confirmations replace each other, so this is never reached by the client's own work.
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
    protectBackgroundCount_ = 0;
    return true;
  }
  const bool background = IsBackgroundRequest(record.type);
  if (protectCount_ < kProtectMaxRequests && (!background || protectBackgroundCount_ < kProtectBackgroundShare)) {
    ++protectCount_;
    if (background) ++protectBackgroundCount_;
    return true;
  }
  if (background && HoldForNextWindow(record)) return false;
  QV_TRACE("ProtectServerCheck,ERR,ret=%d,type=%d, protoclientNo=%u\n", kErrRateGuard,
           static_cast<int32_t>(record.type), record.clientNo);
  if (record.type == qvproto::kCallSignallingType) {
    PostCallEvent(record.callId, CallMsg_Connector_Expired);
  } else if (record.type != kKeepAliveMarkerType) {  // a heartbeat has no caller to answer
    PutLocalAnswer(record.type, record.clientNo, kErrRateGuard);
  }
  return false;
}

bool QVserviceManage::HoldForNextWindow(const ServiceMessage& record) {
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
  if (heldBackground_.empty()) return false;
  const int64_t now = GetTimeSeconds();
  const bool windowEnded = now - protectWindowStart_ > kProtectWindowSeconds;
  if (!windowEnded && (protectCount_ >= kProtectMaxRequests || protectBackgroundCount_ >= kProtectBackgroundShare)) {
    return false;
  }
  record = std::move(heldBackground_.front());
  heldBackground_.pop_front();
  return true;
}

int32_t QVserviceManage::SecondsToNextWindow() const {
  const int64_t opens = protectWindowStart_ + kProtectWindowSeconds + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(opens - GetTimeSeconds(), 1, kProtectWindowSeconds + 1));
}
