#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"
#include "platform/foundation/observation.h"
#include "platform/foundation/value.h"

namespace foundation {

struct Notification {
  std::string name;
  Value object;
  std::shared_ptr<Object> sender;
  Value userInfo;
  // User-info entries whose values are objects (a message record, say), by key; userInfo
  // holds the plain values.
  std::map<std::string, std::shared_ptr<Object>, std::less<>> userObjects;

  // The object under `key` in the user info; null when there is none.
  std::shared_ptr<Object> userObject(std::string_view key) const;
};

// Named notifications, the app's broadcast bus. post() calls the matching observers at once
// on the posting thread, in the order they were added, over the registrations of the moment
// it started: an observer added meanwhile hears from the next post, one removed meanwhile is
// not called. An observer of the name "" hears every notification. Thread-safe; observers are
// called with no lock held.
class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;

  static NotificationCenter& defaultCenter();

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

  // Observes for `owner` until removeObserver(owner). With a sender, only notifications posted
  // by that object (compared by address) reach the handler. A null owner adds nothing.
  void addObserver(const void* owner, std::string name, Handler handler, const void* sender = nullptr);
  // Observes until the Observation ends; it may outlive the center.
  [[nodiscard]] Observation observe(std::string name, Handler handler);
  // Every registration of owner, or only those for one name.
  void removeObserver(const void* owner, std::string_view name = {});

  void post(std::string name, Value object = {}, Value userInfo = {}, std::shared_ptr<Object> sender = {});
  void post(Notification notification);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace foundation
