#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/bar_item.h"

namespace ui {

class Image;
class View;

// A button on a navigation bar: a custom view (the app's buttons), or a title or an image that
// the bar shows as a plain button with `action`.
class BarButtonItem : public BarItem {
  FOUNDATION_CLASS(BarButtonItem)

 public:
  explicit BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}
  BarButtonItem(std::string title, std::function<void()> action) : title_(std::move(title)), action_(std::move(action)) {}
  BarButtonItem(std::shared_ptr<Image> image, std::function<void()> action)
      : image_(std::move(image)), action_(std::move(action)) {}

  const std::shared_ptr<View>& customView() const { return customView_; }
  const std::string& title() const { return title_; }
  void setTitle(std::string title) {
    title_ = std::move(title);
    changed();
  }
  const std::shared_ptr<Image>& image() const { return image_; }
  bool isEnabled() const { return enabled_; }
  // A control given as the custom view follows the item's enabled state.
  void setEnabled(bool enabled);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // What a tap on the bar's plain button does.
  void trigger() const {
    if (enabled_ && action_) action_();
  }

 private:
  std::shared_ptr<View> customView_;
  std::string title_;
  std::shared_ptr<Image> image_;
  std::function<void()> action_;
  bool enabled_ = true;
  int tag_ = 0;
};

}  // namespace ui
