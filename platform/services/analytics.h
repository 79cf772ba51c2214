#pragma once

#include <string>
#include <vector>

namespace services {

// The usage analytics client. The stand-in keeps the events in order for tests to read.
// Main thread only.
class Analytics {
 public:
  static Analytics& shared();

  void start(std::string appKey);
  void event(std::string name);

  // Test side.
  const std::string& appKey() const { return appKey_; }
  const std::vector<std::string>& events() const { return events_; }

 private:
  std::string appKey_;
  std::vector<std::string> events_;
};

}  // namespace services
