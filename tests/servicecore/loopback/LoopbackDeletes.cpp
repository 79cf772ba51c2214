// The delete side of LoopbackCommService: a receiver deletes a message it was given, and the
// message's sender hears of it.
#include <charconv>
#include <cstdint>
#include <mutex>
#include <string>

#include "servicecore/source/QVprotobuf/login/DeleteReadMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"

namespace loopback {
namespace {

constexpr uint32_t kDeleteNoticeType = 21;
constexpr uint32_t kDeleteAnswerOk = 200;

}  // namespace

void LoopbackCommService::installDeleteHandler() {
  service_.on(qvproto::kDeleteReadMessageType, guard_([this](LoopbackLink& link, const MsgLiteInner& request) {
    onDeleteReadMessage(link, request);
  }));
}

// Answers the deleter first, then sends the message's original sender a notice built from the kept
// copy.
void LoopbackCommService::onDeleteReadMessage(LoopbackLink& link, const MsgLiteInner& request) {
  DeleteReadMsgInner record;
  std::string account;
  if (!takeFromAccount(link, request, record, account)) return;
  const std::string& text = record.msgversion();
  uint64_t version = 0;
  // from_chars accepts a leading number, so the end pointer is checked below as well: "12" gives
  // 12, while "12a" stops at the a and counts as an unknown message, as does empty text.
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), version);
  StoredMessage notice;
  {
    // `kept` points into the mailbox, so what the notice needs is copied out before the lock is
    // released.
    std::lock_guard guard(lock_);
    const StoredMessage* kept =
        parsed.ec == std::errc() && parsed.ptr == text.data() + text.size() ? mailbox_.find(account, version) : nullptr;
    if (!kept) {
      link.reply(request, kUnknownMessageCode);
      return;
    }
    notice.sender = account;
    // The roles are swapped: the account that deletes is the notice's sender, and whoever sent the
    // message receives it.
    notice.receiver = kept->sender;
    notice.msgType = kDeleteNoticeType;
    notice.hasMsgType = true;
    // As the service writes it: single-quoted.
    notice.userData = "{'msgid':'" + kept->senderMessageId + "'}";
  }
  link.reply(request, kDeleteAnswerOk);
  deliverStored(std::move(notice));
}

}  // namespace loopback
