#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/installed_apps.h"

namespace services {

// What an outside login gives the app to sign in with.
struct SocialAccount {
  std::string userId;
  std::string accessToken;
  std::string openId;
  std::string userName = {};  // the name the user goes by there

  bool operator==(const SocialAccount&) const = default;
};

// The account login of WeChat and QQ, with WeChat's client library registration and its
// callback links. The stand-in records the logins and answers them when the test side says so.
// Main thread only.
class SocialLogin {
 public:
  using Done = std::function<void(int code, const SocialAccount& account)>;

  static SocialLogin& shared();

  // Registers the app with WeChat's client library.
  void registerApp(std::string weChatAppId, std::string description);
  bool isInstalled(SocialApp app) const { return InstalledApps::shared().contains(app); }
  // `done` gets kSocialSucceeded and the account, or a failure code and an empty account.
  void login(SocialApp app, Done done);
  // True for WeChat's links back to this app ("wx<app id>:").
  bool handleOpenURL(std::string_view url) const;

  // Test side.
  const std::string& weChatAppId() const { return weChatAppId_; }
  const std::string& description() const { return description_; }
  const std::vector<SocialApp>& logins() const { return logins_; }
  // Answers the oldest login still waiting, at once; false when none waits.
  bool completeLogin(int code, const SocialAccount& account = {});

 private:
  std::string weChatAppId_;
  std::string description_;
  std::vector<SocialApp> logins_;
  std::deque<Done> waiting_;
};

}  // namespace services
