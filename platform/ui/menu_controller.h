#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

class View;

// One entry of the edit menu: its title and what choosing it does.
struct MenuItem {
  std::string title;
  std::function<void()> action;
};

// The shared edit menu ("复制", "删除", ...) that points at a rectangle of a view. Choosing an
// item hides the menu, then runs the item's action. Main thread only.
class MenuController {
 public:
  static MenuController& shared();

  const std::vector<MenuItem>& menuItems() const { return items_; }
  void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }
  // The titles of the items, in order.
  std::vector<std::string> titles() const;

  void setTargetRect(Rect rect, std::weak_ptr<View> inView);
  Rect targetRect() const { return targetRect_; }
  std::shared_ptr<View> targetView() const { return targetView_.lock(); }

  // Showing needs at least one item.
  void setMenuVisible(bool visible, bool animated);
  bool isMenuVisible() const { return visible_; }

  // ---- Test side ----
  // The user chooses the visible item of that title; false when the menu is hidden or has none.
  bool choose(std::string_view title);

 private:
  std::vector<MenuItem> items_;
  Rect targetRect_;
  std::weak_ptr<View> targetView_;
  bool visible_ = false;
};

}  // namespace ui
