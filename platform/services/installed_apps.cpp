#include "platform/services/installed_apps.h"

#include <string>

#include "platform/foundation/shared.h"
#include "platform/foundation/text.h"

namespace services {

InstalledApps& InstalledApps::shared() { return *foundation::Shared<InstalledApps>::instance(); }

void InstalledApps::set(SocialApp app, bool installed) {
  if (installed) {
    apps_.insert(app);
  } else {
    apps_.erase(app);
  }
}

bool isCallbackLink(std::string_view url, std::string_view prefix, std::string_view appId) {
  if (appId.empty()) return false;
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  using foundation::text::lowercase;
  return lowercase(url.substr(0, colon)) == lowercase(std::string(prefix).append(appId));
}

}  // namespace services
