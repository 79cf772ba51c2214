/*
 * Serves one user record over the loopback server: a request takes the next scripted reply if
 * there is one, otherwise a copy of the record stamped with success fields. The stored record
 * itself never gets those fields.
 */
#include "app/shell/testing/OwnProfile.h"

#include <utility>

namespace app::testing {

std::shared_ptr<OwnProfile> OwnProfile::install(LoopbackAppServer& server) {
  auto own = std::make_shared<OwnProfile>();
  server.on(kMyInfoPath, [own](const ServerRequest&) {
    if (auto scripted = own->script_.take(kMyInfoPath)) return *scripted;
    return withSuccess(own->get());
  });
  return own;
}

void OwnProfile::set(foundation::Value profile) {
  std::lock_guard lock(mutex_);
  profile_ = std::move(profile);
}

foundation::Value OwnProfile::get() const {
  std::lock_guard lock(mutex_);
  return profile_;
}

// The change runs with the lock held, so no request sees it half done.
void OwnProfile::update(const std::function<void(foundation::Value&)>& change) {
  std::lock_guard lock(mutex_);
  change(profile_);
}

ServerReply OwnProfile::withSuccess(foundation::Value record) {
  record["result"] = 1;
  record["msg"] = "成功";
  return ServerReply::json(record);
}

}  // namespace app::testing
