/*
 * Builds the title bar and keeps its selected button and rose indicator in step. A tap and
 * setSelectIndex both end in select, but the tap alone goes on to run the callbacks. Buttons are
 * found by tag, counted from kFirstButtonTag inside viewBg_, so index and tag must keep that fixed
 * offset. The bar has to come from initWithArray, which creates viewBg_ and labelSelect_.
 */
#include "app/shell/views/SelectView.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"

std::shared_ptr<SelectView> SelectView::initWithArray(const std::vector<std::string>& titles, Clicked clicked) {
  const double width = ui::Screen::main().bounds().width();
  // An empty list would divide by zero, so the indicator is then laid out against the full width.
  // Three titles on a 375-wide screen get 125 each.
  const double w = titles.empty() ? width : width / static_cast<double>(titles.size());
  auto bar = foundation::make<SelectView>(ui::Rect{0, 0, width, kHeight});
  bar->setBackgroundColor(ui::Color::clear());
  bar->clicked_ = std::move(clicked);
  bar->viewBg_ = foundation::make<ui::View>(ui::Rect{0, 0, width, kHeight});
  bar->viewBg_->setBackgroundColor(ui::Color::white());
  bar->addSubview(bar->viewBg_);
  const auto target = bar->weakSelf<SelectView>();
  for (std::size_t i = 0; i < titles.size(); ++i) {
    auto button = foundation::make<ui::Button>(ui::Rect{static_cast<double>(i) * w, 0, w, kHeight});
    button->setTitle(titles[i]);
    button->setTitleColor(ui::Color::hex("565859"));
    button->setTitleColor(ui::Color::hex("fe4a7a"), ui::ControlState::Selected);
    button->titleLabel().setFont(ui::Font::system(15.8));
    button->setTag(kFirstButtonTag + static_cast<int>(i));
    button->setSelected(i == 0);
    button->addTarget(target, &SelectView::buttonClicked, ui::ControlEvent::TouchUpInside);
    bar->viewBg_->addSubview(button);
  }
  auto line = foundation::make<ui::ImageView>(ui::Rect{0, 44.5, width, 0.5});
  line->setImage(ui::Image::named("icon_line"));
  bar->viewBg_->addSubview(line);
  // Centred under the first button, which starts selected: with 125-wide buttons x is (125 - 30) /
  // 2 = 47.5.
  bar->labelSelect_ = foundation::make<ui::Label>(ui::Rect{(w - kIndicatorWidth) / 2, 43, kIndicatorWidth, 2});
  bar->labelSelect_->setBackgroundColor(ui::Color::hex("fe4a7a"));
  bar->viewBg_->addSubview(bar->labelSelect_);
  return bar;
}

// Null when no button carries the tag, so setSelectIndex and refreashBtnTitle ignore an index
// outside the titles.
std::shared_ptr<ui::Button> SelectView::button(int index) const {
  return std::dynamic_pointer_cast<ui::Button>(viewBg_->viewWithTag(kFirstButtonTag + index));
}

void SelectView::setSelectIndex(int index) {
  if (auto chosen = button(index)) select(*chosen);
}

void SelectView::refreashBtnTitle(const std::string& title, int index) {
  if (auto chosen = button(index)) chosen->setTitle(title);
}

// The selection changes before the callbacks run, so they see the new state. The bar's tag is read
// at tap time and may be set after creation.
void SelectView::buttonClicked(ui::Button& sender) {
  select(sender);
  if (clicked_) clicked_(sender.currentTitle(), tag());
  if (typeClicked_) typeClicked_(sender.tag() - kFirstButtonTag);
}

// Clears the other buttons first, as the chosen one is among them and must end up selected. The
// indicator moves sideways alone, keeping its y.
void SelectView::select(ui::Button& chosen) {
  for (const auto& subview : viewBg_->subviews()) {
    if (auto other = std::dynamic_pointer_cast<ui::Button>(subview)) other->setSelected(false);
  }
  chosen.setSelected(true);
  std::weak_ptr<ui::Label> indicator = labelSelect_;
  const double x = chosen.center().x;
  ui::View::animate(kIndicatorMove, [indicator, x] {
    if (auto label = indicator.lock()) label->setCenter({x, label->center().y});
  });
}

std::shared_ptr<ui::Label> SelectView::labelWithFrame(ui::Rect frame) {
  auto label = foundation::make<ui::Label>(frame);
  label->setFont(ui::Font::system(14));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setBackgroundColor(ui::Color::hex("b6b6b6"));
  return label;
}

std::shared_ptr<ui::Label> SelectView::labelSeprator(double x) {
  auto label = foundation::make<ui::Label>(ui::Rect{x, 0, 0.5, 40});
  label->setBackgroundColor(ui::Color::hex("b6b6b6", 0.4));
  return label;
}
