#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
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
// dropped.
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

 private:
  struct Call {
    std::string caller;
    std::string called;
  };

  void onCallEvent(LoopbackLink& link, const MsgLiteInner& request);

  HandlerGuard guard_;
  LoopbackService& service_;              // Not owned.
  LoopbackCommService& sessions_;  // Not owned.

  mutable std::mutex lock_;  // guards what follows
  std::map<std::string, Call> calls_;  // call id -> its two parties
  std::vector<std::string> relayed_;
};

}  // namespace loopback
