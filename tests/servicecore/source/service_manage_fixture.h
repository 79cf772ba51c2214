#pragma once

#include <functional>
#include <string>
#include <vector>

#include "servicecore/source/QVprotobuf/call/CallRequests.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVserviceManage.h"
#include "tests/servicecore/source/core_fixture.h"

// A started core whose service manager talks to the fake transport, which takes every frame
// unless told otherwise. Answers and pushes come in through the transport's read entry, as the
// TCP transport would hand them up; results come out at the recording client table.
class ServiceManageTest : public CoreTest {
 protected:
  // Envelope types with a result-only answer: delete-read-message (client slot 25) and
  // offline-call query (client slot 47).
  static constexpr uint32_t kDeleteRead = qvproto::kDeleteReadMessageType;
  static constexpr uint32_t kOfflineCall = qvproto::kQueryOfflineCallType;

  void SetUp() override;

  QVserviceManage& manager();

  // Queues a request of `type` without an inner record; 0 takes a new number. Its number.
  uint32_t request(uint32_t type, uint32_t clientNo = 0);
  // A call-signalling request (type 127) carrying its call id, queued as the call layer does.
  uint32_t callRequest(const std::string& callId);
  bool isPending(uint32_t clientNo);
  // Waits (real time, bounded) until the transport has taken the request and it waits in the
  // pending table.
  bool becomesPending(uint32_t clientNo);

  // Moves the clock on by `seconds`, then a second at a time until `seen`: the response thread
  // may have reckoned its wait just before the jump and sleep that much longer. The clock stops
  // at `seconds + beyond` so that a slow thread cannot let later deadlines pass as well.
  bool advanceUntil(double seconds, const std::function<bool()>& seen, double beyond = 1e9);

  // Hands one envelope to the transport's read entry.
  void receive(const MsgLiteInner& envelope);
  void answer(uint32_t type, uint32_t clientNo, uint32_t code);
  void push(uint32_t type, uint32_t code);

  // Waits until the client table recorded `call`.
  bool clientGets(const std::string& call);
  // Waits until the request thread is done with what was queued before: a request of the
  // user's queued after it has failed at the transport (which must fail every send) and the
  // client has its result.
  bool requestThreadPassed();
  // The frames of `type` the transport took.
  std::size_t sentOfType(uint32_t type);
  // Returns once every answer received before it has been dispatched: the response thread
  // handles answers one at a time, in order, so a marker answer reaching its handler proves it.
  void settle();
  bool clientGot(const std::string& call);
  // The client calls without the trace lines.
  static std::vector<std::string> results();

 private:
  uint32_t nextMarker_ = 900000;
};
