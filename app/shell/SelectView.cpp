#include "app/shell/SelectView.h"

#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

namespace {

constexpr double kSelectViewFontSize = 15.8;
const char* const kSelectViewTitleColor = "565859";
const char* const kSelectViewAccentColor = "fe4a7a";

}  // namespace

SelectView::SelectView(std::vector<std::string> titles, Clicked clicked)
    : ui::View(ui::Rect{0, 0, ui::Screen::main().bounds().width(), kHeight}),
      titles_(std::move(titles)),
      clicked_(std::move(clicked)) {}

void SelectView::didInit() {
  ui::View::didInit();
  const double width = bounds().width();
  line_ = foundation::make<ui::ImageView>(ui::Rect{0, kHeight - 0.5, width, 0.5});
  line_->setImage(ui::Image::named("icon_line"));
  addSubview(line_);
  const double buttonWidth = titles_.empty() ? width : width / static_cast<double>(titles_.size());
  for (std::size_t i = 0; i < titles_.size(); ++i) {
    auto button = foundation::make<ui::Button>(ui::Rect{buttonWidth * static_cast<double>(i), 0, buttonWidth, kHeight});
    button->setTitle(titles_[i]);
    button->setTitleColor(ui::Color::hex(kSelectViewTitleColor));
    button->setTitleColor(ui::Color::hex(kSelectViewAccentColor), ui::ControlState::Selected);
    button->titleLabel().setFont(ui::Font::system(kSelectViewFontSize));
    button->addTarget(weakSelf<SelectView>(), &SelectView::buttonClicked, ui::ControlEvent::TouchUpInside);
    addSubview(button);
    buttons_.push_back(std::move(button));
  }
  mark_ = foundation::make<ui::View>();
  mark_->setBackgroundColor(ui::Color::hex(kSelectViewAccentColor));
  addSubview(mark_);
  setSelectIndex(0);
}

void SelectView::setSelectIndex(int index) {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
  selectIndex_ = index;
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(static_cast<int>(i) == index);
  moveMark(false);
}

void SelectView::buttonClicked(ui::Button& button) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    if (buttons_[i].get() != &button) continue;
    selectIndex_ = static_cast<int>(i);
    for (const auto& each : buttons_) each->setSelected(each.get() == &button);
    moveMark(true);
    // The block may release the bar: keep it for the call.
    auto keep = self<SelectView>();
    if (clicked_) clicked_(titles_[i], tag());
    return;
  }
}

void SelectView::moveMark(bool animated) {
  if (buttons_.empty()) return;
  const ui::Rect button = buttons_[static_cast<std::size_t>(selectIndex_)]->frame();
  const ui::Rect frame{button.midX() - kMarkWidth / 2, kHeight - kMarkHeight, kMarkWidth, kMarkHeight};
  auto mark = mark_;
  if (!animated) {
    mark->setFrame(frame);
    return;
  }
  ui::View::animate(kMarkMoveDuration, 0, ui::AnimationOptions::None, [mark, frame] { mark->setFrame(frame); });
}
