#include "platform/services/share.h"

#include "platform/foundation/shared.h"

namespace services {

Share& Share::shared() { return *foundation::Shared<Share>::instance(); }

void Share::setWeChat(std::string appId, std::string appSecret, std::string redirectURL) {
  weChat_ = {std::move(appId), std::move(appSecret), std::move(redirectURL)};
}

void Share::setQQ(std::string appId, std::string appKey, std::string redirectURL) {
  qq_ = {std::move(appId), std::move(appKey), std::move(redirectURL)};
}

void Share::share(ShareTarget target, ShareContent content, std::function<void(int code)> done) {
  shares_.push_back({target, std::move(content)});
  waiting_.push_back(std::move(done));
}

bool Share::handleOpenURL(std::string_view url) const {
  return isCallbackLink(url, "wx", weChat_.appId) || isCallbackLink(url, "tencent", qq_.appId);
}

bool Share::completeShare(int code) {
  if (waiting_.empty()) return false;
  auto done = std::move(waiting_.front());
  waiting_.pop_front();
  if (done) done(code);
  return true;
}

}  // namespace services
