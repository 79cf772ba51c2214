/*
 * Shows share buttons in a bar that slides over the key window and reports the chosen title.
 * ShareViewClicked puts up the cover, stores the callback and calls createButtons, which lays out
 * the bar and animates it in. A button tap runs btnClicked, which reads the title from the tapped
 * item and passes it on; a tap on the cover goes straight to hiddenShareView. Both routes end
 * there, where closing_ lets the slide-out start once, after which the cover leaves its superview.
 */
#include "app/economy/ShareView.h"

#include "app/economy/AppShare.h"
#include "platform/ui/application.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

const std::vector<ShareView::Target>& ShareView::targets() {
  static const std::vector<Target> all{
      {"微信好友", "weixin01", services::ShareTarget::WeChatFriend},
      {"朋友圈", "pengyouquan01", services::ShareTarget::WeChatMoments},
      {"QQ好友", "qq01", services::ShareTarget::QQFriend},
  };
  return all;
}

// Titles are compared by content, so the string a callback receives can be looked up here. The
// result points into the static table, so it stays valid and must not be deleted.
const ShareView::Target* ShareView::targetTitled(const std::string& title) {
  for (const auto& target : targets()) {
    if (title == target.title) return &target;
  }
  return nullptr;
}

std::shared_ptr<ShareView> ShareView::ShareViewClicked(Clicked clicked) {
  auto window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  // The tag also finds a panel that is still sliding out; removing it first leaves kCoverTag to
  // the new cover.
  if (auto old = window->viewWithTag(kCoverTag)) old->removeFromSuperview();
  auto cover = foundation::make<ShareView>(window->bounds());
  cover->setTag(kCoverTag);
  const ui::Size size = cover->bounds().size;
  // The closed position lies just below the visible area: in a window 667 high, y is 667, and
  // opening moves the bar up to 547.
  cover->hiddenFrame_ = {0, size.height, size.width, kBarHeight};
  window->addSubview(cover);
  window->bringSubviewToFront(cover.get());
  cover->clicked_ = std::move(clicked);
  cover->createButtons();
  return cover;
}

void ShareView::createButtons() {
  if (viewBottom_) viewBottom_->removeFromSuperview();
  const ui::Size size = bounds().size;
  viewBottom_ = foundation::make<ui::View>(ui::Rect{0, size.height, size.width, kBarHeight});
  viewBottom_->setBackgroundColor(ui::Color::white());
  addSubview(viewBottom_);

  // The buttons follow the order of availableTargets(), and a target without an entry in targets()
  // gets none.
  std::vector<const Target*> shown;
  for (const auto target : app_share::availableTargets()) {
    for (const auto& known : targets()) {
      if (known.target == target) shown.push_back(&known);
    }
  }
  const double n = static_cast<double>(shown.size());
  // Centres n items and the n - 1 gaps between them: three items on a width of 375 take 230, so
  // left is 72.5 and the items start at 72.5, 157.5 and 242.5.
  const double left = (size.width - kItemWidth * n - kItemGap * (n - 1)) / 2;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const ui::Rect frame{left + (kItemWidth + kItemGap) * static_cast<double>(i), 20, kItemWidth, kItemHeight};
    viewBottom_->addSubview(messageView(frame, shown[i]->title, static_cast<int>(i), shown[i]->image));
  }

  auto bar = viewBottom_;
  const ui::Rect open{0, size.height - kBarHeight, size.width, kBarHeight};
  ui::View::animate(kSlideDuration, [bar, open] {
    bar->setFrame(open);
    bar->setAlpha(1);
  });
  setBackgroundColor(ui::Color{0, 0, 0, 0.5});
  auto tap = foundation::make<ui::TapGestureRecognizer>();
  tap->addTarget(weakSelf<ShareView>(), &ShareView::hiddenShareView);
  addGestureRecognizer(tap);
}

std::shared_ptr<ui::View> ShareView::messageView(ui::Rect frame, const std::string& title, int tag,
                                                 const std::string& imgName) {
  auto item = foundation::make<ui::View>(frame);
  item->setTag(tag);
  auto button = foundation::make<ui::Button>(ui::Rect{0, 0, kItemWidth, kItemWidth});
  button->setImage(ui::Image::named(imgName));
  button->setTag(tag);
  // The button sits inside the panel, so a strong capture would be a cycle that keeps the panel
  // alive after removal.
  std::weak_ptr<ShareView> weak = weakSelf<ShareView>();
  button->addAction(
      [weak](ui::Control& control) {
        auto self = weak.lock();
        if (auto tapped = dynamic_cast<ui::Button*>(&control); self && tapped) self->btnClicked(*tapped);
      },
      ui::ControlEvent::TouchUpInside);
  item->addSubview(button);
  auto label = foundation::make<ui::Label>(ui::Rect{0, kItemWidth, kItemWidth, 20});
  label->setFont(ui::Font::system(14));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(title);
  label->setTag(kTitleTag);
  label->setTextColor(ui::Color::rgb(75, 78, 82));
  label->setOpaque(true);
  item->addSubview(label);
  return item;
}

// A tap that arrives during the slide-out is ignored, so the callback does not run again for a
// closing panel.
void ShareView::btnClicked(ui::Button& button) {
  if (closing_ || !viewBottom_) return;
  // The item is the bar's own subview with the button's tag (the bar itself may carry tag 0).
  for (const auto& item : viewBottom_->subviews()) {
    if (item->tag() != button.tag()) continue;
    auto label = std::dynamic_pointer_cast<ui::Label>(item->viewWithTag(kTitleTag));
    if (label && clicked_) clicked_(label->text());
    break;
  }
  hiddenShareView();
}

void ShareView::hiddenShareView() {
  if (closing_) return;
  // Nothing resets this flag: a closed panel is not reopened, and ShareViewClicked makes a new one
  // instead.
  closing_ = true;
  std::weak_ptr<ShareView> weak = weakSelf<ShareView>();
  ui::View::animate(
      kSlideDuration,
      [weak] {
        auto self = weak.lock();
        if (!self) return;
        if (self->viewBottom_) self->viewBottom_->setFrame(self->hiddenFrame_);
        self->setAlpha(0);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->removeFromSuperview();
      });
}
