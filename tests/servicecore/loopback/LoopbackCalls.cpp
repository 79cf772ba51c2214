/*
 * Passes call events between the two parties of a call. An event is decoded and answered first,
 * then matched by call id to the parties its first invite recorded, and finally dropped, queued in
 * a hold or pushed to the other party. Test threads steer this with holds and drops and read the
 * outcome as text lines. The shared state sits behind lock_, which is released before sessions_ is
 * called, since pushTo() and accountOn() take a lock of their own.
 */
#include "tests/servicecore/loopback/LoopbackCalls.h"

#include <algorithm>
#include <utility>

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

// Runs while lock_ and the maps still exist, because members are destroyed only after the
// destructor body.
LoopbackCalls::~LoopbackCalls() { guard_.end(); }

std::vector<std::string> LoopbackCalls::relayed() const {
  std::lock_guard guard(lock_);
  return relayed_;
}

void LoopbackCalls::holdFrom(const std::string& receiver, uint32_t event) {
  std::lock_guard guard(lock_);
  // Replaces an earlier hold for the receiver together with its waiting events, so release that
  // one first.
  holds_[receiver] = Hold{event, false, {}};
}

// What the service thread relays meanwhile joins the waiting ones, so that all go in order.
void LoopbackCalls::release(const std::string& receiver) {
  for (;;) {
    std::vector<Push> waiting;
    {
      std::lock_guard guard(lock_);
      const auto hold = holds_.find(receiver);
      if (hold == holds_.end()) return;
      // The hold stays in the map while a batch is pushed outside the lock, so an event arriving
      // then queues behind it. It is erased only once a pass finds nothing waiting.
      if (hold->second.waiting.empty()) {
        holds_.erase(hold);
        return;
      }
      hold->second.holding = true;
      waiting.swap(hold->second.waiting);
      for (const Push& push : waiting) relayed_.push_back(push.line);
    }
    for (const Push& push : waiting) sessions_.pushTo(receiver, push.envelope);
  }
}

std::vector<uint32_t> LoopbackCalls::held(const std::string& receiver) const {
  std::lock_guard guard(lock_);
  std::vector<uint32_t> events;
  const auto hold = holds_.find(receiver);
  if (hold == holds_.end()) return events;
  for (const Push& push : hold->second.waiting) events.push_back(push.event);
  return events;
}

void LoopbackCalls::drop(const std::string& sender, uint32_t event) {
  std::lock_guard guard(lock_);
  drops_.emplace_back(sender, event);
}

std::vector<std::string> LoopbackCalls::dropped() const {
  std::lock_guard guard(lock_);
  return dropped_;
}

// Moves from push only when returning true, so after false the caller can still send it. With a
// hold from 5, event 3 passes, 5 starts the holding, and a later 3 waits too.
bool LoopbackCalls::heldBack(const std::string& receiver, Push& push) {
  const auto hold = holds_.find(receiver);
  if (hold == holds_.end()) return false;
  if (!hold->second.holding && push.event != hold->second.from) return false;
  hold->second.holding = true;
  hold->second.waiting.push_back(std::move(push));
  return true;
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

  Push push;
  push.event = event.callevent();
  std::string receiver;
  {
    std::lock_guard guard(lock_);
    // A repeated invite keeps the parties first recorded.
    if (event.callevent() == kInviteEvent && calls_.find(event.callid()) == calls_.end()) {
      calls_[event.callid()] = Call{sender, event.called()};
    }
    const auto found = calls_.find(event.callid());
    if (found == calls_.end()) return;
    receiver = found->second.caller == sender ? found->second.called : found->second.caller;
    push.line = sender + " -> " + receiver + " " + std::to_string(event.callevent());
    // The call is already recorded here, so dropping its invite does not stop later events from
    // being routed.
    if (std::find(drops_.begin(), drops_.end(), std::make_pair(sender, push.event)) != drops_.end()) {
      dropped_.push_back(push.line);
      return;
    }
  }
  // The service names the sender and tells the called side the call's type; the called side
  // reads the invite's called number as the number calling it.
  event.set_caller(sender);
  if (event.has_isvoipcall()) event.set_calltype(event.isvoipcall());
  // The receiver was chosen above, so overwriting the called number does not change where the
  // event goes.
  if (event.callevent() == kInviteEvent) event.set_called(sender);
  push.envelope.set_type(qvproto::kCallSignallingType);
  push.envelope.set_errorcode(kCallRelayOk);
  qvproto::writeFrame(event, *push.envelope.mutable_payload());
  {
    std::lock_guard guard(lock_);
    if (heldBack(receiver, push)) return;
    relayed_.push_back(push.line);
  }
  sessions_.pushTo(receiver, push.envelope);
}

}  // namespace loopback
