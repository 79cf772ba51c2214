/*
 * Lets a test steer a handler running on another thread. Holds and replies queue up per path, and
 * each request takes at most one of each, the hold first.
 */
#include "demo/appserver/ScriptedReplies.h"

#include <chrono>

namespace demo {

void HeldRequest::release() {
  std::lock_guard lock(mutex_);
  released_ = true;
  changed_.notify_all();
}

bool HeldRequest::waitArrived(double seconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return arrived_; });
}

void HeldRequest::arriveAndWait() {
  std::unique_lock lock(mutex_);
  arrived_ = true;
  changed_.notify_all();
  // The flag stays set, so a release() that came before the request lets it through at once.
  changed_.wait_for(lock, std::chrono::duration<double>(kMaximumHoldSeconds), [this] { return released_; });
}

void ScriptedReplies::scriptNext(const std::string& path, ServerReply reply) {
  std::lock_guard lock(mutex_);
  scripted_[path].push_back(std::move(reply));
}

std::shared_ptr<HeldRequest> ScriptedReplies::holdNext(const std::string& path) {
  auto held = std::make_shared<HeldRequest>();
  std::lock_guard lock(mutex_);
  held_[path].push_back(held);
  return held;
}

std::optional<ServerReply> ScriptedReplies::take(const std::string& path) {
  std::shared_ptr<HeldRequest> held;
  {
    std::lock_guard lock(mutex_);
    auto& holds = held_[path];
    if (!holds.empty()) {
      // Removed before the wait, so the next request on the path is not caught by the same hold.
      held = std::move(holds.front());
      holds.pop_front();
    }
  }
  // Waiting outside the lock: other paths and the test go on meanwhile.
  if (held) held->arriveAndWait();
  // Looked up only after the wait, so a reply scripted while the request was held still reaches
  // it.
  std::lock_guard lock(mutex_);
  auto& queue = scripted_[path];
  if (queue.empty()) return std::nullopt;
  ServerReply reply = std::move(queue.front());
  queue.pop_front();
  return reply;
}

}  // namespace demo
