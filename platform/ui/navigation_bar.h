#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_item.h"
#include "platform/ui/view.h"

namespace ui {

class Button;
class Label;

// The bar at the top of a navigation stack: it shows the top item's left buttons (or a back
// button to the item below), its title view (or title) and its right buttons. Custom views
// keep their size and are centred vertically; left ones start 16 points from the left edge,
// right ones end 16 points from the right edge. Main thread only.
class NavigationBar : public View {
  FOUNDATION_CLASS(NavigationBar)

 public:
  static constexpr double kEdgeMargin = 16;
  static constexpr double kBackButtonMargin = 8;

  explicit NavigationBar(Rect frame = {});

  // Bottom to top; the last is shown.
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  std::shared_ptr<NavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }

  bool isTranslucent() const { return translucent_; }
  void setTranslucent(bool translucent) { translucent_ = translucent; }
  const std::shared_ptr<Image>& backgroundImage() const { return backgroundImage_; }
  void setBackgroundImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& shadowImage() const { return shadowImage_; }
  void setShadowImage(std::shared_ptr<Image> image) { shadowImage_ = std::move(image); }
  std::optional<Color> barTintColor() const { return barTintColor_; }
  void setBarTintColor(std::optional<Color> color) { barTintColor_ = color; }
  Color tintColor() const { return tintColor_; }
  void setTintColor(Color color) { tintColor_ = color; }
  // Font and colour of plain titles.
  const Font& titleFont() const { return titleFont_; }
  void setTitleFont(Font font) { titleFont_ = std::move(font); }
  Color titleColor() const { return titleColor_; }
  void setTitleColor(Color color) { titleColor_ = color; }

  // What the bar's own back button does (the navigation controller pops).
  void setBackAction(std::function<void()> action) { backAction_ = std::move(action); }
  // The back button on show, or null.
  const std::shared_ptr<Button>& backButton() const { return backButton_; }

  void layoutSubviews() override;
  void drawRect(GraphicsContext& context, Rect rect) override;

 private:
  std::shared_ptr<View> viewFor(const std::shared_ptr<BarButtonItem>& item);
  void watchTopItem();

  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::vector<std::shared_ptr<View>> shown_;  // the content views on the bar now
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<Image> backgroundImage_;
  std::shared_ptr<Image> shadowImage_;
  std::optional<Color> barTintColor_;
  Color tintColor_ = Color::rgb(0, 122, 255);
  Font titleFont_ = Font::boldSystem(17);
  Color titleColor_ = Color::black();
  bool translucent_ = true;
  std::function<void()> backAction_;
};

}  // namespace ui
