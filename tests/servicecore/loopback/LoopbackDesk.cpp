/*
 * Decodes a desk event, checks that its link has a logged-in account, keeps it and answers it,
 * with codes and counts that a test may change at any time. Events that fail either check get an
 * error code and are not kept. Pushing goes the other way, through the sessions object, and uses
 * neither the event list nor the settings.
 */
#include "tests/servicecore/loopback/LoopbackDesk.h"

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

namespace loopback {
namespace {

constexpr uint32_t kDeskOk = 200;
constexpr uint32_t kDeskQueueQuery = 97;
constexpr uint32_t kDeskQueueAnswer = 98;
constexpr uint32_t kDeskMessageToDesk = 3;
constexpr uint32_t kDeskMessageToUser = 53;

}  // namespace

LoopbackDesk::LoopbackDesk(LoopbackService& service, LoopbackCommService& sessions) : sessions_(sessions) {
  service.on(kDeskType, guard_([this](LoopbackLink& link, const MsgLiteInner& request) { onEvent(link, request); }));
}

// Ends the guard while the members the handler uses still exist.
LoopbackDesk::~LoopbackDesk() { guard_.end(); }

std::vector<MCMDataInner> LoopbackDesk::events() const {
  std::lock_guard guard(lock_);
  return events_;
}

void LoopbackDesk::answerMessagesWith(uint32_t code) {
  std::lock_guard guard(lock_);
  messageAnswer_ = code;
}

void LoopbackDesk::setQueueCounts(uint32_t queued, uint32_t idle) {
  std::lock_guard guard(lock_);
  queued_ = queued;
  idle_ = idle;
}

bool LoopbackDesk::push(const std::string& account, const MCMDataInner& record) {
  MsgLiteInner envelope;
  envelope.set_type(kDeskType);
  envelope.set_errorcode(kDeskOk);
  // False therefore also means that the record could not be framed, not just that the account has
  // no link.
  if (qvproto::writeFrame(record, *envelope.mutable_payload()) != 0) return false;
  return sessions_.pushTo(account, envelope);
}

void LoopbackDesk::onEvent(LoopbackLink& link, const MsgLiteInner& request) {
  MCMDataInner record;
  if (!sessions_.decode(request, record)) {
    link.reply(request, LoopbackCommService::kUndecodableCode);
    return;
  }
  if (sessions_.accountOn(link.id()).empty()) {
    link.reply(request, LoopbackCommService::kNotLoggedInCode);
    return;
  }
  uint32_t code = kDeskOk;
  MCMDataInner answer;
  bool withAnswer = false;
  {
    // One lock covers keeping the event and reading the settings, so a queue answer carries both
    // counts from the same setQueueCounts call.
    std::lock_guard guard(lock_);
    events_.push_back(record);
    if (record.event() == kDeskMessageToDesk || record.event() == kDeskMessageToUser) code = messageAnswer_;
    if (record.event() == kDeskQueueQuery) {
      answer.set_event(kDeskQueueAnswer);
      answer.set_queuecount(queued_);
      answer.set_idlecount(idle_);
      withAnswer = true;
    }
  }
  link.reply(request, code, withAnswer ? &answer : nullptr);
}

}  // namespace loopback
