#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/bar_button_item.h"

namespace ui {

class View;

// A screen's entry on the navigation bar.
class NavigationItem : public BarItem {
  FOUNDATION_CLASS(NavigationItem)

 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string title) {
    title_ = std::move(title);
    changed();
  }
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
  }
  std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) { setLeftBarButtonItems(listOf(std::move(item))); }
  const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    left_ = std::move(items);
    changed();
  }
  std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) { setRightBarButtonItems(listOf(std::move(item))); }
  const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    right_ = std::move(items);
    changed();
  }
  // The title the next screen's back button shows for this one.
  const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { back_ = std::move(item); }
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
  }

 private:
  static std::vector<std::shared_ptr<BarButtonItem>> listOf(std::shared_ptr<BarButtonItem> item) {
    if (!item) return {};
    return {std::move(item)};
  }

  std::string title_;
  std::shared_ptr<View> titleView_;
  std::vector<std::shared_ptr<BarButtonItem>> left_;
  std::vector<std::shared_ptr<BarButtonItem>> right_;
  std::shared_ptr<BarButtonItem> back_;
  bool hidesBackButton_ = false;
};

}  // namespace ui
