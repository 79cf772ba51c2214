#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/tab_bar_item.h"

namespace ui {

class ImageView;
class Label;

// One tab's button: the item's image (its selected image while selected), moved by the item's
// image insets, and its title under it.
class TabBarButton : public Control {
  FOUNDATION_CLASS(TabBarButton)

 public:
  explicit TabBarButton(std::shared_ptr<TabBarItem> item);
  void didInit() override;

  const std::shared_ptr<TabBarItem>& item() const { return item_; }
  // The image on show now.
  std::shared_ptr<Image> currentImage() const;
  const ImageView& imageView() const { return *imageView_; }
  void layoutSubviews() override;

 protected:
  void stateDidChange() override { setNeedsLayout(); }

 private:
  std::shared_ptr<TabBarItem> item_;
  std::shared_ptr<ImageView> imageView_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Label> badgeLabel_;
};

// The bar of a tab bar controller: one button per item, side by side in equal widths.
// Main thread only.
class TabBar : public View {
  FOUNDATION_CLASS(TabBar)

 public:
  explicit TabBar(Rect frame = {});

  void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  // The index of the selected item, or -1.
  int selectedIndex() const { return selected_; }
  void setSelectedIndex(int index);
  const std::vector<std::shared_ptr<TabBarButton>>& buttons() const { return buttons_; }

  const std::shared_ptr<Image>& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& shadowImage() const { return shadowImage_; }
  void setShadowImage(std::shared_ptr<Image> image) { shadowImage_ = std::move(image); }
  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }

  // What a tap on a button asks for (the controller decides).
  void setTapHandler(std::function<void(size_t index)> handler) { tapHandler_ = std::move(handler); }

  void layoutSubviews() override;
  void drawRect(GraphicsContext& context, Rect rect) override;

 private:
  std::vector<std::shared_ptr<TabBarItem>> items_;
  std::vector<std::shared_ptr<TabBarButton>> buttons_;
  int selected_ = -1;
  std::shared_ptr<Image> backgroundImage_;
  std::shared_ptr<Image> shadowImage_;
  bool translucent_ = true;
  std::function<void(size_t)> tapHandler_;
};

}  // namespace ui
