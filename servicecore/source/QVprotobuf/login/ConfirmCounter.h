#pragma once

#include <cstdint>

namespace qvproto {

// Counts the messages reported up since the last acknowledgement (ConfirmMsgInner) and says
// when the next one is due. Each add returns true when the count has reached the threshold;
// the caller then queues the acknowledgement and, once it is queued, calls confirmationQueued().
// A failed acknowledgement keeps the count, so the next message tries again.
// Used on the core's response thread only.
class ConfirmCounter {
 public:
  static constexpr uint32_t kDefaultThreshold = 10;

  // From the login answer's confirmation parameter. 0 acknowledges every message.
  void setThreshold(uint32_t threshold) { threshold_ = threshold; }

  bool addNotice() { return grow(1); }
  bool addPushedMessage() { return grow(1); }
  // Only a successful sync answer (200) with messages counts.
  bool addSyncResult(int errorCode, uint32_t messageCount);

  void confirmationQueued() { count_ = 0; }

  uint64_t count() const { return count_; }
  uint32_t threshold() const { return threshold_; }

 private:
  bool grow(uint64_t messages) {
    count_ += messages;
    return count_ >= threshold_;
  }

  uint64_t count_ = 0;
  uint32_t threshold_ = kDefaultThreshold;
};

}  // namespace qvproto
