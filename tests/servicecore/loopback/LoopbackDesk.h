#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace loopback {

// The communication service's customer-service desk, on a LoopbackService whose sessions a
// LoopbackCommService keeps: a logged-in account's desk events (126) are kept and answered, a
// queue query (97) with the queue's counts (event 98), desk messages (3, 53) with the code the
// test sets, every other event with 200. The desk pushes messages and commands to an account.
//
// The handler runs on the service thread; the other methods may be called from any thread.
class LoopbackDesk {
 public:
  static constexpr uint32_t kDeskType = 126;

  // Installs the handler of type 126 on `service` (inert once this object has gone); `sessions`
  // tells the account of a link and reaches an account's link. Neither is owned;
  // `sessions` must last while the handler may run.
  LoopbackDesk(LoopbackService& service, LoopbackCommService& sessions);
  ~LoopbackDesk();
  LoopbackDesk(const LoopbackDesk&) = delete;
  LoopbackDesk& operator=(const LoopbackDesk&) = delete;

  // Every desk event received, in arrival order.
  std::vector<MCMDataInner> events() const;
  // The answer code of desk messages from now on (200 at first).
  void answerMessagesWith(uint32_t code);
  void setQueueCounts(uint32_t queued, uint32_t idle);
  // Pushes the record to the account's link: false when it has none.
  bool push(const std::string& account, const MCMDataInner& record);

 private:
  void onEvent(LoopbackLink& link, const MsgLiteInner& request);

  HandlerGuard guard_;
  LoopbackCommService& sessions_;  // Not owned.
  mutable std::mutex lock_;        // guards what follows
  std::vector<MCMDataInner> events_;
  uint32_t messageAnswer_ = 200;
  uint32_t queued_ = 0;
  uint32_t idle_ = 0;
};

}  // namespace loopback
