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

void fill(InstantMessage& message, const StoredMessage& kept) {
  message.set_version(kept.version);
  if (kept.hasMsgType) message.set_msgtype(kept.msgType);
  message.set_msgid(kept.msgId);
  message.set_msgcontent(kept.content);
  message.set_msgsender(kept.sender);
  message.set_msgreceiver(kept.receiver);
  if (!kept.userData.empty()) message.set_msgdomain(kept.userData);
  message.set_msgdatecreated(kept.dateCreated);
  if (kept.contentLength != 0) message.set_msgcontentlen(kept.contentLength);
  if (!kept.fileUrl.empty()) message.set_msgfileurl(kept.fileUrl);
  if (!kept.fileName.empty()) message.set_msgfilename(kept.fileName);
}

}  // namespace

void LoopbackCommService::answerSyncGaps(SyncGaps gaps) {
  std::lock_guard guard(lock_);
  syncGaps_ = gaps;
}

void LoopbackCommService::numberNextFrom(const std::string& account, uint64_t version) {
  std::lock_guard guard(lock_);
  mailbox_.numberNextFrom(account, version);
}

void LoopbackCommService::announceByNotice(bool notices) {
  std::lock_guard guard(lock_);
  announceByNotice_ = notices;
}

void LoopbackCommService::onSyncMessage(LoopbackLink& link, const MsgLiteInner& request) {
  SyncMsgInner sync;
  if (!decode(request, sync)) {
    link.reply(request, kUndecodableCode);
    return;
  }
  SyncMsgRespInner answer;
  uint32_t code = kSyncAnswerOk;
  {
    std::lock_guard guard(lock_);
    const std::string account = accountOf(link.id());
    if (account.empty()) {
      link.reply(request, kNotLoggedInCode);
      return;
    }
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
    for (const StoredMessage& kept : found) fill(*answer.add_messages(), kept);
  }
  link.reply(request, code, code == kSyncAnswerOk ? &answer : nullptr);
}

}  // namespace loopback
