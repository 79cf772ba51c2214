/*
 * Works out which share targets are on offer, builds a link marked with the target's type and
 * hands the content to the share service. The functions keep no state of their own; the target
 * value is what connects shareTypeOf, linkOf and post.
 */
#include "app/economy/AppShare.h"

#include "app/shell/AppGeneral.h"
#include "app/shell/AppSettings.h"
#include "platform/foundation/format.h"

namespace app_share {

bool weChatInstalled() { return services::Share::shared().isInstalled(services::SocialApp::WeChat); }

// The list is empty when neither app is found.
std::vector<services::ShareTarget> availableTargets() {
  std::vector<services::ShareTarget> targets;
  if (weChatInstalled()) {
    targets.push_back(services::ShareTarget::WeChatFriend);
    targets.push_back(services::ShareTarget::WeChatMoments);
  }
  if (AppGeneral::sharedInstance()->isInstallQQ()) targets.push_back(services::ShareTarget::QQFriend);
  return targets;
}

const char* shareTypeOf(services::ShareTarget target) {
  switch (target) {
    case services::ShareTarget::WeChatFriend:
      return "1";
    case services::ShareTarget::WeChatMoments:
      return "2";
    case services::ShareTarget::QQFriend:
      return "3";
  }
  // Reached only by a value outside the enumeration's three cases.
  return "";
}

// The path must not bring a query of its own, because "?p=" is appended directly to it.
std::string linkOf(std::string_view path, services::ShareTarget target) {
  return AppSettings::current()->services.shareWebHost + std::string(path) + "?p=" +
         AppGeneral::getBase64ShareType(shareTypeOf(target));
}

void post(services::ShareTarget target, services::ShareContent content) {
  services::Share::shared().share(target, std::move(content), [](int code) {
    if (code == services::kSocialSucceeded) {
      foundation::log("分享成功！");
    } else {
      foundation::log("share answered %d", code);
    }
  });
}

}  // namespace app_share
