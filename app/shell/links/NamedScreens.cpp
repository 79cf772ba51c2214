/*
 * Makes screens by registered class name and pushes them with the tab bar hidden; both other push
 * paths end in the overload that takes a navigation controller.
 */
#include "app/shell/links/NamedScreens.h"

#include "platform/foundation/class_registry.h"
#include "platform/ui/navigation_controller.h"

namespace shell {

std::shared_ptr<ui::ViewController> makeScreen(std::string_view className) {
  return foundation::ClassRegistry::create<ui::ViewController>(className);
}

void pushHidingTabBar(ui::ViewController& from, const std::shared_ptr<ui::ViewController>& screen) {
  if (auto navigation = from.navigationController()) pushHidingTabBar(*navigation, screen);
}

void pushHidingTabBar(ui::NavigationController& navigation, const std::shared_ptr<ui::ViewController>& screen) {
  // Stops the null that makeScreen gives for an unregistered name.
  if (!screen) return;
  // Set before the push, since the push is what reads it.
  screen->setHidesBottomBarWhenPushed(true);
  navigation.pushViewController(screen, true);
}

void pushScreenNamed(ui::ViewController& from, std::string_view className) {
  pushHidingTabBar(from, makeScreen(className));
}

}  // namespace shell
