// The pending-request table of the service manager: one entry per request the transport took,
// keyed by client number, walked in ascending order. Local answers and call messages are made
// after the table's lock is released, in the order the walk found them.

#include <algorithm>
#include <utility>
#include <vector>

#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/common.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr int32_t kIdleResponseWaitSeconds = 86400;

}  // namespace

int QVserviceManage::AddPendingRequest(uint32_t clientNo, const PendingRequest& entry) {
  std::lock_guard guard(pendingLock_);
  pending_.insert_or_assign(clientNo, entry);
  return 0;
}

int QVserviceManage::ErasePendingRequest(uint32_t clientNo) {
  std::lock_guard guard(pendingLock_);
  const auto found = pending_.find(clientNo);
  if (found == pending_.end()) return 0;
  PendingRequest& entry = found->second;
  // A login on the request thread may have queued a stand-in answer since this answer was
  // looked at: the entry stays to have it dropped.
  if (entry.status == kLocalAnswerQueued) entry.status = kAnsweredByServer;
  if (entry.status != kAnsweredByServer) pending_.erase(found);
  return 0;
}

bool QVserviceManage::WithdrawPendingRequest(uint32_t clientNo) {
  std::lock_guard guard(pendingLock_);
  const auto found = pending_.find(clientNo);
  // Gone: a call-signalling request whose time-out has been posted.
  if (found == pending_.end() || found->second.status != kWaiting) return false;
  pending_.erase(found);
  return true;
}

int QVserviceManage::GetPendingRequestType(uint32_t clientNo, uint32_t& type) const {
  std::lock_guard guard(pendingLock_);
  const auto found = pending_.find(clientNo);
  if (found == pending_.end() || found->second.status != kWaiting) return kErrNoPendingRequest;
  type = found->second.type;
  return 0;
}

bool QVserviceManage::ClaimStandInAnswer(uint32_t clientNo) {
  std::lock_guard guard(pendingLock_);
  const auto found = pending_.find(clientNo);
  if (found == pending_.end()) return true;
  if (found->second.status == kAnsweredByServer) {
    pending_.erase(found);
    return false;
  }
  // A waiting entry is a newer request under the same number (the core's relogins share one):
  // it keeps waiting for its own answer.
  if (found->second.status == kLocalAnswerQueued) found->second.status = kAnsweredLocally;
  return true;
}

void QVserviceManage::PutStandInAnswer(uint32_t type, uint32_t clientNo, uint32_t code) {
  PutLocalEnvelope(type, clientNo, code, true);
}

std::size_t QVserviceManage::CountPendingRequests(uint32_t type, std::size_t& count) const {
  std::lock_guard guard(pendingLock_);
  std::size_t waiting = 0;
  count = 0;
  for (const auto& [clientNo, entry] : pending_) {
    if (entry.status != kWaiting) continue;
    ++waiting;
    if (entry.type == type) ++count;
  }
  return waiting;
}

std::vector<std::pair<uint32_t, QVserviceManage::PendingRequest>>
QVserviceManage::TakeForLocalAnswerLocked(const std::function<bool(const PendingRequest&)>& due) {
  std::vector<std::pair<uint32_t, PendingRequest>> taken;
  for (auto it = pending_.begin(); it != pending_.end();) {
    PendingRequest& entry = it->second;
    // A request answered already has had its one result.
    if (entry.status != kWaiting || !due(entry)) {
      ++it;
      continue;
    }
    taken.emplace_back(it->first, entry);
    if (entry.type == qvproto::kCallSignallingType) {
      it = pending_.erase(it);
    } else {
      // The server's answer may be in the response queue already; the entry tells the response
      // thread which of the two comes first.
      entry.status = kLocalAnswerQueued;
      ++it;
    }
  }
  return taken;
}

void QVserviceManage::AnswerLocally(const std::vector<std::pair<uint32_t, PendingRequest>>& taken,
                                    uint32_t code, int32_t callMessage) {
  for (const auto& [clientNo, entry] : taken) {
    if (entry.type == qvproto::kCallSignallingType) {
      PostCallEvent(entry.callId, callMessage);
    } else {
      PutStandInAnswer(entry.type, clientNo, code);
    }
  }
}

void QVserviceManage::ClearPendingRequests() {
  std::vector<std::pair<uint32_t, PendingRequest>> cleared;
  {
    std::lock_guard guard(pendingLock_);
    cleared = TakeForLocalAnswerLocked([](const PendingRequest&) { return true; });
  }
  AnswerLocally(cleared, kErrCancelledByLogin, CallMsg_Connector_Err);
}

bool QVserviceManage::EndLoginsOnClosedLink() {
  std::vector<std::pair<uint32_t, PendingRequest>> ended;
  {
    std::lock_guard guard(pendingLock_);
    ended = TakeForLocalAnswerLocked(
        [](const PendingRequest& entry) { return entry.type == qvproto::kUserAuthType; });
  }
  for (const auto& [clientNo, entry] : ended) QV_TRACE("login's link closed,protoclientno=%u \n", clientNo);
  AnswerLocally(ended, kErrLinkClosed, CallMsg_Connector_Err);
  return !ended.empty();
}

int32_t QVserviceManage::ComputeResponseWait() const {
  const int64_t now = GetTimeSeconds();
  int64_t oldest = now;
  bool anyWaiting = false;
  {
    std::lock_guard guard(pendingLock_);
    for (const auto& [clientNo, entry] : pending_) {
      // Entries answered locally only wait for a late answer to recognise; they set no alarm.
      if (entry.status != kWaiting) continue;
      anyWaiting = true;
      oldest = std::min(oldest, entry.sentTime);
    }
  }
  if (!anyWaiting) return kIdleResponseWaitSeconds;
  const int64_t wait = kResponseTimeOutSeconds + oldest - now + 1;
  return wait < 0 ? 1 : static_cast<int32_t>(std::min<int64_t>(wait, kIdleResponseWaitSeconds));
}

void QVserviceManage::TimeOutCheck() {
  std::vector<std::pair<uint32_t, PendingRequest>> expired;
  {
    std::lock_guard guard(pendingLock_);
    const int64_t now = GetTimeSeconds();
    std::erase_if(pending_, [now](const auto& item) {
      return item.second.status == kAnsweredLocally &&
             now - item.second.sentTime > kForgetAnsweredSeconds;
    });
    expired = TakeForLocalAnswerLocked(
        [now](const PendingRequest& entry) { return now - entry.sentTime > kResponseTimeOutSeconds; });
  }
  AnswerLocally(expired, kErrResponseTimeOut, CallMsg_Connector_Expired);
  for (const auto& [clientNo, entry] : expired) {
    if (entry.type == qvproto::kCallSignallingType || entry.type == qvproto::kUserAuthType) continue;
    // An unanswered request is the first sign of a dead link: a heartbeat tests it.
    QV_TRACE("TimeOutCheck(),ERR_QV_SERVICE_MANAGE_TIME_OUT_RESPONSE, AsynKeepAliveNOW\n");
    AsynKeepAliveNOW();
  }
}
