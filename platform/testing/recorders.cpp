#include "platform/testing/recorders.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/base/log.h"

namespace testkit {

NotificationLog::NotificationLog()
    : observation_(foundation::NotificationCenter::defaultCenter().observe("", [this](const foundation::Notification& n) {
        entries_.push_back({n.name, n.object, n.userInfo, foundation::clock().now()});
      })) {}

std::vector<std::string> NotificationLog::names(const std::string& prefix) const {
  std::vector<std::string> names;
  for (const auto& entry : entries_) {
    if (entry.name.compare(0, prefix.size(), prefix) == 0) names.push_back(entry.name);
  }
  return names;
}

size_t NotificationLog::count(const std::string& name) const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; }));
}

const NotificationLog::Entry* NotificationLog::last(const std::string& name) const {
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->name == name) return &*it;
  }
  return nullptr;
}

LogCapture::LogCapture() {
  foundation::setLogSink([captured = captured_](std::string_view line) {
    std::lock_guard lock(captured->mutex);
    captured->lines.emplace_back(line);
  });
}

LogCapture::~LogCapture() { foundation::setLogSink(nullptr); }

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(captured_->mutex);
  return captured_->lines;
}

bool LogCapture::contains(const std::string& text) const {
  std::lock_guard lock(captured_->mutex);
  const auto& lines = captured_->lines;
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

void LogCapture::clear() {
  std::lock_guard lock(captured_->mutex);
  captured_->lines.clear();
}

}  // namespace testkit
