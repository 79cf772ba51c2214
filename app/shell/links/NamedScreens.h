#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "platform/ui/view_controller.h"

namespace ui {
class NavigationController;
}

// Screens of the app's subsystems that other subsystems open. Each subsystem builds on the
// shell alone, so it makes another's screens by the class name they are registered under
// (foundation::ClassRegistry); while none is registered there is no such screen.
inline constexpr const char* kCoinStoreScreen = "CoinStoreVC";

namespace shell {

// A new screen of the registered class; null when no class of that name is registered.
std::shared_ptr<ui::ViewController> makeScreen(std::string_view className);

// A new screen of the registered class, handed to `setUp` as the interface `Screen` it is
// reached through before it is returned; null when no class of that name is registered or the
// screen lacks that interface.
template <class Screen, class SetUp>
std::shared_ptr<ui::ViewController> makeScreenAs(std::string_view className, SetUp&& setUp) {
  auto screen = makeScreen(className);
  auto typed = std::dynamic_pointer_cast<Screen>(screen);
  if (!typed) return nullptr;
  std::forward<SetUp>(setUp)(*typed);
  return screen;
}

// Pushes `screen` onto the navigation controller of `from`, animated, the tab bar hidden;
// nothing without a screen or a navigation controller.
void pushHidingTabBar(ui::ViewController& from, const std::shared_ptr<ui::ViewController>& screen);
// The same onto a given navigation controller; nothing without a screen.
void pushHidingTabBar(ui::NavigationController& navigation, const std::shared_ptr<ui::ViewController>& screen);

// The two together.
void pushScreenNamed(ui::ViewController& from, std::string_view className);

}  // namespace shell
