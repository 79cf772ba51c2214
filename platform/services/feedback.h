#pragma once

#include <string>

namespace services {

// The in-app feedback service. Only its set-up exists so far: the app hands it its key at
// launch. Main thread only.
class Feedback {
 public:
  static Feedback& shared();

  void setAppKey(std::string appKey) { appKey_ = std::move(appKey); }
  const std::string& appKey() const { return appKey_; }

 private:
  std::string appKey_;
};

}  // namespace services
