#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/observation.h"

namespace testkit {

// Every notification posted on the default center while it lives, in order.
class NotificationLog {
 public:
  struct Entry {
    std::string name;
    foundation::Value object;
    foundation::Value userInfo;
    double time = 0;
  };

  NotificationLog();
  NotificationLog(const NotificationLog&) = delete;
  NotificationLog& operator=(const NotificationLog&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }
  // The names in order, optionally only those starting with `prefix`.
  std::vector<std::string> names(const std::string& prefix = {}) const;
  size_t count(const std::string& name) const;
  // The last notification of that name, or null.
  const Entry* last(const std::string& name) const;
  void clear() { entries_.clear(); }

 private:
  std::vector<Entry> entries_;
  foundation::Observation observation_;
};

// Every line of the process log while it lives, from whichever thread logs it (the core's
// threads log too).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // A copy: other threads may be adding lines meanwhile.
  std::vector<std::string> lines() const;
  // Some line contains `text`.
  bool contains(const std::string& text) const;
  void clear();

 private:
  struct Lines {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  // Shared with the sink, which a thread may still be running when the capture ends.
  std::shared_ptr<Lines> captured_ = std::make_shared<Lines>();
};

}  // namespace testkit
