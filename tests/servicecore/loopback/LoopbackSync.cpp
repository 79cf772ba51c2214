// The sync side of LoopbackCommService: the kept messages a client asks for by version, and what
// it gets for versions the service does not hold, in each of the ways real services answer.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/QVprotobuf/login/SyncMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/SyncMsgResp.pb.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"

namespace loopback {
namespace {

constexpr uint32_t kSyncAnswerOk = 200;

}  // namespace

void LoopbackCommService::answerSyncGaps(SyncGaps gaps) {
  std::lock_guard guard(lock_);
  syncGaps_ = gaps;
}

void LoopbackCommService::failSyncAnswers(std::size_t nth, std::size_t count, SyncFault fault) {
  std::lock_guard guard(lock_);
  for (std::size_t i = 0; i < count; ++i) syncFaults_[syncAnswers_.size() + nth - 1 + i] = fault;
}

std::vector<LoopbackCommService::SyncAnswered> LoopbackCommService::syncAnswers() const {
  std::lock_guard guard(lock_);
  return syncAnswers_;
}

std::size_t LoopbackCommService::syncAnswerCount() const {
  std::lock_guard guard(lock_);
  return syncAnswers_.size();
}

bool LoopbackCommService::lastSyncAnswered(uint32_t clientNo) const {
  std::lock_guard guard(lock_);
  return !syncAnswers_.empty() && syncAnswers_.back().clientNo == clientNo;
}

void LoopbackCommService::numberNextFrom(const std::string& account, uint64_t version) {
  std::lock_guard guard(lock_);
  mailbox_.numberNextFrom(account, version);
}

void LoopbackCommService::restartCount(const std::string& account, uint64_t version) {
  std::lock_guard guard(lock_);
  mailbox_.restartCount(account, version);
}

void LoopbackCommService::announceByNotice(bool notices) {
  std::lock_guard guard(lock_);
  announceByNotice_ = notices;
}

void LoopbackCommService::onSyncMessage(LoopbackLink& link, const MsgLiteInner& request) {
  SyncMsgInner sync;
  std::string account;
  if (!takeFromAccount(link, request, sync, account)) return;
  SyncMsgRespInner answer;
  uint32_t code = kSyncAnswerOk;
  bool garbled = false;
  {
    std::lock_guard guard(lock_);
    const std::vector<uint64_t> asked = versionsOf(sync.versionlist());
    std::vector<StoredMessage> found = mailbox_.select(account, sync.versionlist());
    if (found.size() < asked.size()) {
      if (syncGaps_ == SyncGaps::kNotAvailable && found.empty()) code = kNotAvailableCode;
      if (syncGaps_ == SyncGaps::kNextInstead && !asked.empty()) {
        const uint64_t highest = *std::max_element(asked.begin(), asked.end());
        for (StoredMessage& next : mailbox_.after(account, highest, asked.size() - found.size())) {
          found.push_back(std::move(next));
        }
      }
    }
    for (const StoredMessage& kept : found) fillMessageRecord(*answer.add_messages(), kept);
    if (const auto fault = syncFaults_.find(syncAnswers_.size()); fault != syncFaults_.end()) {
      garbled = fault->second == SyncFault::kUndecodable;
      code = garbled ? kSyncAnswerOk : kNotAvailableCode;
      syncFaults_.erase(fault);
    }
    syncAnswers_.push_back({asked, code, request.clientno()});
  }
  if (garbled) {
    MsgLiteInner reply;
    reply.set_type(request.type());
    reply.set_clientno(request.clientno());
    reply.set_errorcode(code);
    reply.set_payload("\xff\xff\xff");  // a frame length that never ends
    link.sendEnvelope(reply);
    return;
  }
  link.reply(request, code, code == kSyncAnswerOk ? &answer : nullptr);
}

}  // namespace loopback
