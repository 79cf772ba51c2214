#pragma once

#include <set>
#include <string_view>

namespace services {

// Outside apps that the share and login services hand over to.
enum class SocialApp { WeChat, QQ };

// Which of those apps the phone has, as the share and login services see it. None until the
// test side installs one. Main thread only.
class InstalledApps {
 public:
  static InstalledApps& shared();

  bool contains(SocialApp app) const { return apps_.count(app) > 0; }

  // Test side.
  void set(SocialApp app, bool installed);

 private:
  std::set<SocialApp> apps_;
};

// Whether `url`'s scheme is `prefix` followed by `appId`, ignoring case: the links that WeChat
// ("wx" + app id) and QQ ("tencent" + app id) send back to the app.
bool isCallbackLink(std::string_view url, std::string_view prefix, std::string_view appId);

}  // namespace services
