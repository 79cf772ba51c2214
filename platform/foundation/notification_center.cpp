#include "platform/foundation/notification_center.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/foundation/shared.h"

namespace foundation {

struct NotificationCenter::State {
  struct Registration {
    std::uint64_t id = 0;
    const void* owner = nullptr;
    std::string name;
    const void* sender = nullptr;
    NotificationCenter::Handler handler;
    std::atomic<bool> removed{false};
  };

  std::uint64_t add(const void* owner, std::string name, const void* sender, NotificationCenter::Handler handler) {
    auto registration = std::make_shared<Registration>();
    registration->owner = owner;
    registration->name = std::move(name);
    registration->sender = sender;
    registration->handler = std::move(handler);
    std::lock_guard lock(mutex);
    registration->id = ++lastId;
    registrations.push_back(std::move(registration));
    return lastId;
  }

  void removeWhere(const std::function<bool(const Registration&)>& matches) {
    std::lock_guard lock(mutex);
    std::erase_if(registrations, [&](const std::shared_ptr<Registration>& registration) {
      if (!matches(*registration)) return false;
      registration->removed = true;
      return true;
    });
  }

  std::mutex mutex;
  std::uint64_t lastId = 0;
  std::vector<std::shared_ptr<Registration>> registrations;
};

NotificationCenter& NotificationCenter::defaultCenter() { return *Shared<NotificationCenter>::instance(); }

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() {
  // Observations that outlive the center find its state still there; mark it all gone.
  state_->removeWhere([](const State::Registration&) { return true; });
}

void NotificationCenter::addObserver(const void* owner, std::string name, Handler handler, const void* sender) {
  if (!owner || !handler) return;
  state_->add(owner, std::move(name), sender, std::move(handler));
}

Observation NotificationCenter::observe(std::string name, Handler handler) {
  if (!handler) return {};
  const std::uint64_t id = state_->add(nullptr, std::move(name), nullptr, std::move(handler));
  return Observation([weak = std::weak_ptr<State>(state_), id] {
    if (auto state = weak.lock()) {
      state->removeWhere([id](const State::Registration& registration) { return registration.id == id; });
    }
  });
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name) {
  if (!owner) return;
  state_->removeWhere([owner, name](const State::Registration& registration) {
    return registration.owner == owner && (name.empty() || registration.name == name);
  });
}

std::shared_ptr<Object> Notification::userObject(std::string_view key) const {
  const auto found = userObjects.find(key);
  return found == userObjects.end() ? nullptr : found->second;
}

void NotificationCenter::post(std::string name, Value object, Value userInfo, std::shared_ptr<Object> sender) {
  post(Notification{std::move(name), std::move(object), std::move(sender), std::move(userInfo), {}});
}

void NotificationCenter::post(Notification notification) {
  const void* senderAddress = notification.sender.get();
  std::vector<std::shared_ptr<State::Registration>> snapshot;
  {
    std::lock_guard lock(state_->mutex);
    for (const auto& registration : state_->registrations) {
      if (!registration->name.empty() && registration->name != notification.name) continue;
      if (registration->sender && registration->sender != senderAddress) continue;
      snapshot.push_back(registration);
    }
  }
  for (const auto& registration : snapshot) {
    if (!registration->removed) registration->handler(notification);
  }
}

}  // namespace foundation
