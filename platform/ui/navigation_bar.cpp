#include "platform/ui/navigation_bar.h"

#include <map>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace ui {
namespace {

constexpr double kItemGap = 8;
constexpr const char* kDefaultBackTitle = "返回";

}  // namespace

NavigationBar::NavigationBar(Rect frame) : View(frame) {}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
  items_ = std::move(items);
  watchTopItem();
  setNeedsLayout();
}

void NavigationBar::setBackgroundImage(std::shared_ptr<Image> image) {
  backgroundImage_ = std::move(image);
  setNeedsDisplay();
}

void NavigationBar::watchTopItem() {
  std::weak_ptr<NavigationBar> weak = weakSelf<NavigationBar>();
  for (const auto& item : items_) {
    item->setChangeHook([weak] {
      if (auto bar = weak.lock()) bar->setNeedsLayout();
    });
  }
}

std::shared_ptr<View> NavigationBar::viewFor(const std::shared_ptr<BarButtonItem>& item) {
  if (item->customView()) return item->customView();
  // A plain item shows as a button of its own, made once and kept with the item.
  static const char kPlainButton = 0;
  if (auto made = item->associated(&kPlainButton); made.has_value()) {
    return std::any_cast<std::shared_ptr<View>>(made);
  }
  auto button = foundation::make<Button>();
  button->setTitle(item->title());
  button->setTitleColor(tintColor_);
  if (item->image()) button->setImage(item->image());
  std::weak_ptr<BarButtonItem> weakItem = item;
  button->addAction(
      [weakItem](Control&) {
        if (auto strong = weakItem.lock()) strong->trigger();
      },
      ControlEvent::TouchUpInside);
  button->sizeToFit();
  std::shared_ptr<View> view = button;
  item->setAssociated(&kPlainButton, view);
  return view;
}

void NavigationBar::layoutSubviews() {
  for (const auto& view : shown_) {
    if (view->superview() == this) view->removeFromSuperview();
  }
  shown_.clear();
  const auto top = topItem();
  if (!top) return;
  const double height = bounds().height();
  const auto place = [&](const std::shared_ptr<View>& view, double x) {
    Rect frame = view->frame();
    frame.origin = {x, (height - frame.height()) / 2};
    view->setFrame(frame);
    addSubview(view);
    shown_.push_back(view);
  };

  double left = kEdgeMargin;
  if (!top->leftBarButtonItems().empty()) {
    for (const auto& item : top->leftBarButtonItems()) {
      const auto view = viewFor(item);
      place(view, left);
      left += view->frame().width() + kItemGap;
    }
  } else if (items_.size() >= 2 && !top->hidesBackButton()) {
    const auto& below = items_[items_.size() - 2];
    std::string title = below->backBarButtonItem() ? below->backBarButtonItem()->title() : below->title();
    if (title.empty()) title = kDefaultBackTitle;
    if (!backButton_) {
      backButton_ = foundation::make<Button>();
      std::weak_ptr<NavigationBar> weak = weakSelf<NavigationBar>();
      backButton_->addAction(
          [weak](Control&) {
            auto bar = weak.lock();
            if (bar && bar->backAction_) bar->backAction_();
          },
          ControlEvent::TouchUpInside);
    }
    backButton_->setTitle(title);
    backButton_->setTitleColor(tintColor_);
    backButton_->sizeToFit();
    place(backButton_, kBackButtonMargin);
  }

  double right = bounds().width() - kEdgeMargin;
  for (const auto& item : top->rightBarButtonItems()) {
    const auto view = viewFor(item);
    right -= view->frame().width();
    place(view, right);
    right -= kItemGap;
  }

  std::shared_ptr<View> title = top->titleView();
  if (!title && !top->title().empty()) {
    if (!titleLabel_) titleLabel_ = foundation::make<Label>();
    titleLabel_->setText(top->title());
    titleLabel_->setFont(titleFont_);
    titleLabel_->setTextColor(titleColor_);
    titleLabel_->sizeToFit();
    title = titleLabel_;
  }
  if (title) place(title, (bounds().width() - title->frame().width()) / 2);
}

void NavigationBar::drawRect(GraphicsContext& context, Rect rect) {
  if (!backgroundImage_) return;
  // A bar right below the status bar is attached to the top: its background reaches up under
  // the status bar, so that nothing of the content shows there.
  if (frame().y() == Screen::kStatusBarHeight) {
    rect = {rect.x(), rect.y() - Screen::kStatusBarHeight, rect.width(), rect.height() + Screen::kStatusBarHeight};
  }
  context.drawImage(backgroundImage_, rect);
}

}  // namespace ui
