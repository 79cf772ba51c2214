#include "app/shell/AppGeneral.h"

#include <map>
#include <string_view>

#include "app/shell/links/AccountLink.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/links/CallScreen.h"
#include "app/shell/links/ChatLink.h"
#include "app/shell/screens/CusTabBarController.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/user_defaults.h"
#include "platform/services/analytics.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"

namespace {

// The numbers the tab bar's delegate records, by the class of the screen on top of a tab.
constexpr int kRankingTab = 2;
constexpr int kFindTab = 3;
const std::map<std::string_view, int>& tabNumbers() {
  static const std::map<std::string_view, int> numbers{
      {"MessageVC", 1}, {"RankingVC", kRankingTab}, {"FindVC", kFindTab}, {"UserCenterVC", 4}};
  return numbers;
}

std::shared_ptr<ui::Window> appWindow() {
  auto delegate = AppDelegate::shareInstance();
  return delegate ? delegate->window() : nullptr;
}

// The messages tab's navigation stack, while the main tab bar is the root and has that tab.
std::shared_ptr<ui::NavigationController> messagesStack() {
  auto tabs = AppGeneral::rootTabBar();
  if (!tabs || tabs->viewControllers().size() <= CusTabBarController::kMessagesTab) return nullptr;
  return std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers()[CusTabBarController::kMessagesTab]);
}

}  // namespace

std::shared_ptr<CusTabBarController> AppGeneral::rootTabBar() {
  auto window = appWindow();
  return window ? std::dynamic_pointer_cast<CusTabBarController>(window->rootViewController()) : nullptr;
}

void AppGeneral::setUpAppdelegateRootCtrl(bool showLogin) {
  auto window = appWindow();
  if (!window) return;
  if (showLogin) {
    auto login = AccountLink::current()->rootLoginScreen();
    // Only a build without the account screens has none.
    if (!login) return;
    window->setRootViewController(foundation::make<ui::NavigationController>(std::move(login)));
    return;
  }
  auto tabs = foundation::make<CusTabBarController>();
  window->setRootViewController(tabs);
  tabs->setDelegate(weakSelf<AppGeneral>());
}

bool AppGeneral::shouldSelect(ui::TabBarController&, ui::ViewController& candidate) {
  auto* stack = dynamic_cast<ui::NavigationController*>(&candidate);
  auto top = stack ? stack->topViewController() : nullptr;
  if (!top) return true;
  const auto found = tabNumbers().find(top->className());
  if (found == tabNumbers().end()) return true;
  selectIndex_ = found->second;
  if (found->second == kFindTab) {
    foundation::NotificationCenter::defaultCenter().post(kNotificationRefreshDriftBottleCount);
  } else if (found->second == kRankingTab) {
    services::Analytics::shared().event("RankClicked");
  }
  return true;
}

void AppGeneral::didSelect(ui::TabBarController&, ui::ViewController&) {}

void AppGeneral::setCusTabbarSelectIndex(std::int64_t index) {
  auto tabs = rootTabBar();
  if (!tabs || tabs->viewControllers().size() < 2 || index < 0) return;
  tabs->setSelectedIndex(static_cast<size_t>(index));
}

void AppGeneral::addNotice() {
  if (auto tabs = rootTabBar()) {
    tabs->showFlags(getNoticeCount());
    tabs->showFind(false);
  }
}

void AppGeneral::showFindFlag(bool show) {
  if (auto tabs = rootTabBar()) tabs->showFind(show);
}

bool AppGeneral::getNoticeCount() { return ChatLink::current()->hasUnreadMessages(); }

bool AppGeneral::getCloseState() { return foundation::UserDefaults::standard().boolFor("CLOSE_ALERT"); }

bool AppGeneral::isHavePhone() {
  auto stack = messagesStack();
  if (!stack) return false;
  for (const auto& screen : stack->viewControllers()) {
    if (const auto* call = dynamic_cast<const CallScreen*>(screen.get())) return call->isRandom();
  }
  return false;
}

void AppGeneral::clearVoipCall() {
  auto stack = messagesStack();
  if (!stack || stack->viewControllers().size() <= 1) return;
  stack->setViewControllers({stack->viewControllers().front()}, false);
}
