#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/date.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/value.h"

namespace services {

// The sound the system plays when the notification names none of its own.
inline constexpr const char* kDefaultSoundName = "default";

// A notification the app schedules on the phone; it fires once.
struct LocalNotification {
  std::uint64_t id = 0;  // Given by schedule().
  foundation::Date fireDate;
  std::string timeZone;  // Olson id, "" for none.
  std::string alertBody;
  int badge = 0;  // The application badge it sets.
  std::string soundName;
  foundation::Value userInfo;
};

// The phone's schedule of local notifications. Each one fires at its date on the main loop's
// clock (the virtual clock in tests): it leaves the schedule and goes to onFire, which the
// application object installs to hand it to its delegate while the app is active.
// Main thread only.
class LocalNotifications {
 public:
  static LocalNotifications& shared();

  LocalNotifications() = default;
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;
  ~LocalNotifications();

  // Returns the notification's id; a date already past fires on the next turn of the loop.
  std::uint64_t schedule(LocalNotification notification);
  // What waits to fire, in the order it was scheduled.
  std::vector<LocalNotification> scheduled() const;
  void cancel(std::uint64_t id);
  void cancelAll();

  std::function<void(const LocalNotification&)> onFire;

 private:
  struct Entry {
    LocalNotification notification;
    foundation::TaskId task;
  };

  void fire(std::uint64_t id);

  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace services
