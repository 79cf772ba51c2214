#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/services/share.h"

// What the earning page and the apprentice screen share through the social share service: a
// link to one of the app's share pages, with a title, a text and a picture, to one target.
// Main thread only.
namespace app_share {

// The targets the phone can share to, in their order: WeChat friend and WeChat moments while
// WeChat is installed, QQ friend while QQ is.
std::vector<services::ShareTarget> availableTargets();
bool weChatInstalled();

// "1" WeChat friend, "2" WeChat moments, "3" QQ friend.
const char* shareTypeOf(services::ShareTarget target);

// The share page `path` of the share host, with the share token of the target as "p".
std::string linkOf(std::string_view path, services::ShareTarget target);

// Shares to exactly that target. Its answer is only written to the log.
void post(services::ShareTarget target, services::ShareContent content);

}  // namespace app_share
