#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/installed_apps.h"

namespace services {

// The answer code of a share or login that went through.
inline constexpr int kSocialSucceeded = 200;

enum class ShareTarget { WeChatFriend, WeChatMoments, QQFriend };

struct ShareContent {
  std::string title;
  std::string text;
  std::string url;
  std::string imageName;
};

// The social share service: shares to WeChat and QQ and takes their answers back through the
// links the app receives. The stand-in records the shares and answers them when the test side
// says so. Main thread only.
class Share {
 public:
  // The set-up of one outside app's handler. The secret stays in memory; it is never logged.
  struct Handler {
    std::string appId;
    std::string secret;  // The WeChat app secret or the QQ app key.
    std::string redirectURL;
  };

  struct Request {
    ShareTarget target;
    ShareContent content;
  };

  static Share& shared();

  void setAppKey(std::string appKey) { appKey_ = std::move(appKey); }
  void setWeChat(std::string appId, std::string appSecret, std::string redirectURL);
  void setQQ(std::string appId, std::string appKey, std::string redirectURL);

  bool isInstalled(SocialApp app) const { return InstalledApps::shared().contains(app); }
  // `done` gets kSocialSucceeded or the outside app's failure code.
  void share(ShareTarget target, ShareContent content, std::function<void(int code)> done);
  // True for the links WeChat or QQ send back to this app ("wx<app id>:", "tencent<app id>:").
  bool handleOpenURL(std::string_view url) const;

  // Test side.
  const std::string& appKey() const { return appKey_; }
  const Handler& weChat() const { return weChat_; }
  const Handler& qq() const { return qq_; }
  const std::vector<Request>& shares() const { return shares_; }
  // Answers the oldest share still waiting, at once; false when none waits.
  bool completeShare(int code);

 private:
  std::string appKey_;
  Handler weChat_;
  Handler qq_;
  std::vector<Request> shares_;
  std::deque<std::function<void(int)>> waiting_;
};

}  // namespace services
