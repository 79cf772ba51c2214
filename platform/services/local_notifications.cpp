#include "platform/services/local_notifications.h"

#include <algorithm>

#include "platform/foundation/shared.h"

namespace services {

LocalNotifications& LocalNotifications::shared() { return *foundation::Shared<LocalNotifications>::instance(); }

LocalNotifications::~LocalNotifications() { cancelAll(); }

std::uint64_t LocalNotifications::schedule(LocalNotification notification) {
  const std::uint64_t id = nextId_++;
  notification.id = id;
  const double due = notification.fireDate.secondsSince1970;
  // `this` is safe: every entry's task is cancelled when the entry goes, the destructor included.
  const auto task = foundation::RunLoop::main().postAt(due, [this, id] { fire(id); });
  entries_.push_back({std::move(notification), task});
  return id;
}

std::vector<LocalNotification> LocalNotifications::scheduled() const {
  std::vector<LocalNotification> waiting;
  waiting.reserve(entries_.size());
  for (const Entry& entry : entries_) waiting.push_back(entry.notification);
  return waiting;
}

void LocalNotifications::cancel(std::uint64_t id) {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.notification.id == id; });
  if (found == entries_.end()) return;
  foundation::RunLoop::main().cancel(found->task);
  entries_.erase(found);
}

void LocalNotifications::cancelAll() {
  for (const Entry& entry : entries_) foundation::RunLoop::main().cancel(entry.task);
  entries_.clear();
}

void LocalNotifications::fire(std::uint64_t id) {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.notification.id == id; });
  if (found == entries_.end()) return;
  const LocalNotification fired = std::move(found->notification);
  entries_.erase(found);
  if (onFire) onFire(fired);
}

}  // namespace services
