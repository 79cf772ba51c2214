#include "platform/ui/tab_bar.h"

#include <algorithm>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace ui {
namespace {

constexpr double kTitleFontSize = 10;
constexpr double kTitleHeight = 12;

}  // namespace

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item)
    : item_(std::move(item)), imageView_(foundation::make<ImageView>()), titleLabel_(foundation::make<Label>()) {
  titleLabel_->setFont(Font::system(kTitleFontSize));
  titleLabel_->setTextAlignment(TextAlignment::Center);
}

void TabBarButton::didInit() {
  Control::didInit();
  addSubview(imageView_);
  addSubview(titleLabel_);
}

std::shared_ptr<Image> TabBarButton::currentImage() const {
  if (isSelected() && item_->selectedImage()) return item_->selectedImage();
  return item_->image();
}

void TabBarButton::layoutSubviews() {
  const Rect area = bounds();
  const auto image = currentImage();
  const Size size = image ? image->size() : Size{};
  const bool titled = !item_->title().empty();
  const double contentHeight = size.height + (titled ? kTitleHeight : 0);
  const EdgeInsets insets = item_->imageInsets();
  // The insets move the image: top pushes it down, bottom up (as the platform reads them).
  const double top = (area.height() - contentHeight) / 2 + (insets.top - insets.bottom) / 2;
  const double left = (area.width() - size.width) / 2 + (insets.left - insets.right) / 2;
  imageView_->setImage(image);
  imageView_->setFrame({left, top, size.width, size.height});
  titleLabel_->setText(item_->title());
  titleLabel_->setHidden(!titled);
  titleLabel_->setFrame({0, top + size.height, area.width(), kTitleHeight});
  if (!item_->badgeValue().empty()) {
    if (!badgeLabel_) {
      badgeLabel_ = foundation::make<Label>();
      badgeLabel_->setFont(Font::system(13));
      badgeLabel_->setTextColor(Color::white());
      badgeLabel_->setBackgroundColor(Color::red());
      badgeLabel_->setTextAlignment(TextAlignment::Center);
      addSubview(badgeLabel_);
    }
    badgeLabel_->setText(item_->badgeValue());
    const Size badge = badgeLabel_->sizeThatFits({});
    badgeLabel_->setFrame({area.width() / 2 + 6, 2, std::max(18.0, badge.width + 8), 18});
  } else if (badgeLabel_) {
    badgeLabel_->removeFromSuperview();
    badgeLabel_.reset();
  }
}

TabBar::TabBar(Rect frame) : View(frame) {}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  items_ = std::move(items);
  std::weak_ptr<TabBar> weak = weakSelf<TabBar>();
  for (size_t i = 0; i < items_.size(); ++i) {
    auto button = foundation::make<TabBarButton>(items_[i]);
    button->addAction(
        [weak, i](Control&) {
          auto bar = weak.lock();
          if (bar && bar->tapHandler_) bar->tapHandler_(i);
        },
        ControlEvent::TouchUpInside);
    std::weak_ptr<TabBarButton> weakButton = button;
    items_[i]->setChangeHook([weakButton] {
      if (auto strong = weakButton.lock()) strong->setNeedsLayout();
    });
    addSubview(button);
    buttons_.push_back(std::move(button));
  }
  setSelectedIndex(selected_);
  setNeedsLayout();
}

void TabBar::setSelectedIndex(int index) {
  selected_ = index >= 0 && static_cast<size_t>(index) < buttons_.size() ? index : -1;
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(static_cast<int>(i) == selected_);
}

void TabBar::setBackgroundImage(std::shared_ptr<Image> image) {
  backgroundImage_ = std::move(image);
  setNeedsDisplay();
}

void TabBar::layoutSubviews() {
  if (buttons_.empty()) return;
  const double width = bounds().width() / static_cast<double>(buttons_.size());
  for (size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame({width * static_cast<double>(i), 0, width, bounds().height()});
  }
}

void TabBar::drawRect(GraphicsContext& context, Rect rect) {
  if (backgroundImage_) context.drawImage(backgroundImage_, rect);
}

}  // namespace ui
