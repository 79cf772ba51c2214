#include "platform/ui/menu_controller.h"

#include "platform/foundation/shared.h"

namespace ui {

MenuController& MenuController::shared() { return *foundation::Shared<MenuController>::instance(); }

std::vector<std::string> MenuController::titles() const {
  std::vector<std::string> titles;
  titles.reserve(items_.size());
  for (const auto& item : items_) titles.push_back(item.title);
  return titles;
}

void MenuController::setTargetRect(Rect rect, std::weak_ptr<View> inView) {
  targetRect_ = rect;
  targetView_ = std::move(inView);
}

void MenuController::setMenuVisible(bool visible, bool /*animated*/) { visible_ = visible && !items_.empty(); }

bool MenuController::choose(std::string_view title) {
  if (!visible_) return false;
  for (const auto& item : items_) {
    if (item.title != title) continue;
    visible_ = false;
    // The action may change the items: it runs from a copy.
    const auto action = item.action;
    if (action) action();
    return true;
  }
  return false;
}

}  // namespace ui
