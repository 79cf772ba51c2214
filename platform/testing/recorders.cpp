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
  foundation::setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { foundation::setLogSink(nullptr); }

bool LogCapture::contains(const std::string& text) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace testkit
