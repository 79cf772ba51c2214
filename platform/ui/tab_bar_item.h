#pragma once

#include <memory>
#include <string>

#include "platform/ui/bar_item.h"
#include "platform/ui/geometry.h"

namespace ui {

class Image;

// A screen's entry on the tab bar.
class TabBarItem : public BarItem {
  FOUNDATION_CLASS(TabBarItem)

 public:
  const std::string& title() const { return title_; }
  void setTitle(std::string title) {
    title_ = std::move(title);
    changed();
  }
  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    changed();
  }
  const std::shared_ptr<Image>& selectedImage() const { return selectedImage_; }
  void setSelectedImage(std::shared_ptr<Image> image) {
    selectedImage_ = std::move(image);
    changed();
  }
  EdgeInsets imageInsets() const { return imageInsets_; }
  void setImageInsets(EdgeInsets insets) {
    imageInsets_ = insets;
    changed();
  }
  const std::string& badgeValue() const { return badgeValue_; }
  void setBadgeValue(std::string value) {
    badgeValue_ = std::move(value);
    changed();
  }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 private:
  std::string title_;
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> selectedImage_;
  EdgeInsets imageInsets_;
  std::string badgeValue_;
  int tag_ = 0;
};

}  // namespace ui
