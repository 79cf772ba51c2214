#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "media/engine/transport/rtp_transport.h"

namespace mediaengine {

// What the voice and the video engine keep alike: one reference count for all their
// sub-interfaces, the last error, and the channels by id. An engine guards its own other tables
// with the same lock.
template <class Channel>
class EngineBooks {
 protected:
  int releaseReference() {
    const int left = --references_;
    return left < 0 ? 0 : left;
  }

  // Records the error LastError answers; -1, what the failing call returns.
  int fail(int error) {
    lastError_ = error;
    return -1;
  }

  // The channel, or null with notValidError recorded.
  std::shared_ptr<Channel> findChannel(int id, int notValidError) {
    std::lock_guard guard(lock_);
    const auto found = channels_.find(id);
    if (found == channels_.end()) {
      lastError_ = notValidError;
      return nullptr;
    }
    return found->second;
  }

  // A new channel on the lowest free id below limit, made of the id and these; -1 when every id
  // is taken.
  template <typename... Arguments>
  int addChannel(int limit, const Arguments&... arguments) {
    std::lock_guard guard(lock_);
    for (int id = 0; id < limit; ++id) {
      if (channels_.count(id)) continue;
      channels_[id] = std::make_shared<Channel>(id, arguments...);
      return id;
    }
    return -1;
  }

  // Takes the channel out of the table; null when there was none. The engine's threads may
  // still hold it for one more step.
  std::shared_ptr<Channel> removeChannel(int id) {
    std::lock_guard guard(lock_);
    const auto found = channels_.find(id);
    if (found == channels_.end()) return nullptr;
    auto removed = std::move(found->second);
    channels_.erase(found);
    return removed;
  }

  std::atomic<int> references_{0};
  std::atomic<int> lastError_{0};
  std::mutex lock_;  // the channel table and the engine's other tables
  std::map<int, std::shared_ptr<Channel>> channels_;
};

}  // namespace mediaengine
