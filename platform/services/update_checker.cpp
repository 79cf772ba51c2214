#include "platform/services/update_checker.h"

#include "platform/foundation/shared.h"

namespace services {

UpdateChecker& UpdateChecker::shared() { return *foundation::Shared<UpdateChecker>::instance(); }

void UpdateChecker::check(std::string appKey, std::string channel, Answer done) {
  checks_.push_back({std::move(appKey), std::move(channel)});
  waiting_.push_back(std::move(done));
}

bool UpdateChecker::answerUpdate(const foundation::Value& release) {
  if (waiting_.empty()) return false;
  Answer done = std::move(waiting_.front());
  waiting_.pop_front();
  if (done) done(release);
  return true;
}

}  // namespace services
