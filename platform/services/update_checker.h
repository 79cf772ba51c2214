#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace services {

// The app update checker: asks whether the channel offers a newer release and answers with the
// release's dictionary ("update", "version", "path", "update_log"), or null when nothing came.
// The stand-in answers when the test side says so. Main thread only.
class UpdateChecker {
 public:
  using Answer = std::function<void(const foundation::Value& release)>;

  struct Check {
    std::string appKey;
    std::string channel;
  };

  static UpdateChecker& shared();

  void check(std::string appKey, std::string channel, Answer done);

  // Test side.
  const std::vector<Check>& checks() const { return checks_; }
  // Answers the oldest check still waiting, at once; false when none waits.
  bool answerUpdate(const foundation::Value& release);

 private:
  std::vector<Check> checks_;
  std::deque<Answer> waiting_;
};

}  // namespace services
