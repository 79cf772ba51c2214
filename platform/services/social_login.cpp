#include "platform/services/social_login.h"

#include "platform/foundation/shared.h"

namespace services {

SocialLogin& SocialLogin::shared() { return *foundation::Shared<SocialLogin>::instance(); }

void SocialLogin::registerApp(std::string weChatAppId, std::string description) {
  weChatAppId_ = std::move(weChatAppId);
  description_ = std::move(description);
}

void SocialLogin::login(SocialApp app, Done done) {
  logins_.push_back(app);
  waiting_.push_back(std::move(done));
}

bool SocialLogin::handleOpenURL(std::string_view url) const { return isCallbackLink(url, "wx", weChatAppId_); }

bool SocialLogin::completeLogin(int code, const SocialAccount& account) {
  if (waiting_.empty()) return false;
  Done done = std::move(waiting_.front());
  waiting_.pop_front();
  if (done) done(code, account);
  return true;
}

}  // namespace services
