#include "tests/servicecore/loopback/LoopbackCalls.h"

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

namespace loopback {

namespace {

constexpr uint32_t kCallRelayOk = 0;

}  // namespace

LoopbackCalls::LoopbackCalls(LoopbackService& service, LoopbackCommService& sessions)
    : service_(service), sessions_(sessions) {
  service_.on(qvproto::kCallSignallingType,
              guard_([this](LoopbackLink& link, const MsgLiteInner& request) { onCallEvent(link, request); }));
}

LoopbackCalls::~LoopbackCalls() { guard_.end(); }

std::vector<std::string> LoopbackCalls::relayed() const {
  std::lock_guard guard(lock_);
  return relayed_;
}

void LoopbackCalls::onCallEvent(LoopbackLink& link, const MsgLiteInner& request) {
  const std::string sender = sessions_.accountOn(link.id());
  if (sender.empty()) {
    link.reply(request, LoopbackCommService::kNotLoggedInCode);
    return;
  }
  CallEventDataInner event;
  if (!sessions_.decode(request, event)) {
    link.reply(request, LoopbackCommService::kUndecodableCode);
    return;
  }
  link.reply(request, kCallRelayOk);

  std::string receiver;
  {
    std::lock_guard guard(lock_);
    if (event.callevent() == kInviteEvent && calls_.find(event.callid()) == calls_.end()) {
      calls_[event.callid()] = Call{sender, event.called()};
    }
    const auto found = calls_.find(event.callid());
    if (found == calls_.end()) return;
    receiver = found->second.caller == sender ? found->second.called : found->second.caller;
    relayed_.push_back(sender + " -> " + receiver + " " + std::to_string(event.callevent()));
  }
  // The service names the sender and tells the called side the call's type; the called side
  // reads the invite's called number as the number calling it.
  event.set_caller(sender);
  if (event.has_isvoipcall()) event.set_calltype(event.isvoipcall());
  if (event.callevent() == kInviteEvent) event.set_called(sender);
  MsgLiteInner push;
  push.set_type(qvproto::kCallSignallingType);
  push.set_errorcode(kCallRelayOk);
  qvproto::writeFrame(event, *push.mutable_payload());
  sessions_.pushTo(receiver, push);
}

}  // namespace loopback
