#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace loopback {

// The communication service's call relay, on a LoopbackService whose sessions a
// LoopbackCommService keeps: every call event (type 127) of a logged-in account is answered and
// pushed, unchanged but for the fields the service fills, to the other party of its call. An
// invite (event 1) opens the call between its sender and its called account and carries its call
// type to the called side, with the sender as both its caller and its called number (the client
// reports an incoming call with the invite's called number); later events of the call go to whichever side did not send them.
// Events of a call the relay does not know, or for an account without a link, are answered and
// dropped. On demand the relay stands in for a slow link (events to an account held back, then
// let go in order) or for a client that never sends some events (dropped).
//
// The handler runs on the service thread; the other methods may be called from any thread.
class LoopbackCalls {
 public:
  static constexpr uint32_t kInviteEvent = 1;

  // Installs the handler of type 127 on `service` (inert once this object has gone); `sessions`
  // tells the account of a link. Neither is owned;
  // `sessions` must last while the handler may run.
  LoopbackCalls(LoopbackService& service, LoopbackCommService& sessions);
  ~LoopbackCalls();
  LoopbackCalls(const LoopbackCalls&) = delete;
  LoopbackCalls& operator=(const LoopbackCalls&) = delete;

  // Every event relayed, in order: "<sender> -> <receiver> <event number>".
  std::vector<std::string> relayed() const;

  // A slow link to `receiver`: from the first event numbered `event` on, that event and every
  // later one to the receiver wait, in order, until release(receiver).
  void holdFrom(const std::string& receiver, uint32_t event);
  // Pushes what waits for the receiver, in order, and holds no more.
  void release(const std::string& receiver);
  // The numbers of the events waiting for the receiver, in order.
  std::vector<uint32_t> held(const std::string& receiver) const;
  // A client that never sends such events: those numbered `event` from `sender` are answered and
  // go no further.
  void drop(const std::string& sender, uint32_t event);
  // Every event dropped, in order, as relayed() has them.
  std::vector<std::string> dropped() const;

 private:
  struct Call {
    std::string caller;
    std::string called;
  };
  struct Push {
    std::string line;  // as relayed() has it
    uint32_t event = 0;
    MsgLiteInner envelope;
  };
  struct Hold {
    uint32_t from = 0;
    bool holding = false;
    std::vector<Push> waiting;
  };

  void onCallEvent(LoopbackLink& link, const MsgLiteInner& request);
  // Under lock_: whether the push waits in a hold.
  bool heldBack(const std::string& receiver, Push& push);

  HandlerGuard guard_;
  LoopbackService& service_;              // Not owned.
  LoopbackCommService& sessions_;  // Not owned.

  mutable std::mutex lock_;  // guards what follows
  std::map<std::string, Call> calls_;  // call id -> its two parties
  std::vector<std::string> relayed_;
  std::map<std::string, Hold> holds_;  // receiver -> its hold
  std::vector<std::pair<std::string, uint32_t>> drops_;  // sender, event
  std::vector<std::string> dropped_;
};

}  // namespace loopback
