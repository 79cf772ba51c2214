#include "app/chat/CustomEmojiView.h"

#include <cmath>
#include <utility>

#include "app/shell/categories/CommonTools.h"
#include "platform/foundation/shared.h"
#include "platform/ui/button.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/page_control.h"
#include "platform/ui/screen.h"

namespace {

constexpr int kEmojiRows = 4;
constexpr int kEmojiColumns = 7;

std::shared_ptr<ui::Image> sendButtonBackground(const char* name) {
  auto image = ui::Image::named(name);
  return image ? image->stretchable(6, 15) : nullptr;
}

}  // namespace

std::shared_ptr<CustomEmojiView> CustomEmojiView::shardInstance() {
  return foundation::Shared<CustomEmojiView>::instance([] {
    return foundation::make<CustomEmojiView>(ui::Rect{{0, 0}, {ui::Screen::main().bounds().size.width, kHeight}});
  });
}

CustomEmojiView::CustomEmojiView(ui::Rect frame) : ui::View(frame) {}

void CustomEmojiView::didInit() {
  ui::View::didInit();
  const double width = ui::Screen::main().bounds().size.width;
  const ui::Point origin = frame().origin;
  setFrame({origin, {width, kHeight}});
  setAutoresizingMask(ui::Autoresizing::FlexibleTopMargin);

  const ui::Size size = frame().size;
  pageScroll_ = foundation::make<ui::ScrollView>(ui::Rect{{0, 0}, size});
  pageScroll_->setTag(kPageScrollTag);
  pageScroll_->setContentSize({kPageCount * size.width, size.height});
  pageScroll_->setPagingEnabled(true);
  pageScroll_->setShowsHorizontalScrollIndicator(false);
  pageScroll_->setScrollsToTop(false);
  pageScroll_->setBackgroundColor(ui::Color::white());
  pageScroll_->setDelegate(std::dynamic_pointer_cast<ui::ScrollViewDelegate>(self()));

  const double step = (width - 310) / 7 + 40;
  int id = 0;
  for (int page = 0; page < kPageCount; ++page) {
    const double pageX = std::trunc(page * pageScroll_->frame().width());
    for (int row = 0; row < kEmojiRows; ++row) {
      for (int column = 0; column < kEmojiColumns; ++column) {
        if (id > kLastEmojiId) break;
        // The last place of a page belongs to its delete key.
        if (row == kEmojiRows - 1 && column == kEmojiColumns - 1) continue;
        auto key = ui::Button::withType(ui::ButtonType::Custom);
        key->setFrame({{pageX + std::floor(15 + step * column), 15.0 + 40 * row}, {40, 30}});
        key->setTag(id);
        key->setBackgroundColor(ui::Color::clear());
        key->titleLabel().setFont(ui::Font::system(20));
        key->setTitle(CommonTools::getExpressionStrById(id));
        key->addTarget(weakSelf<CustomEmojiView>(), &CustomEmojiView::putExpress, ui::ControlEvent::TouchUpInside);
        pageScroll_->addSubview(key);
        ++id;
      }
    }
    auto deleteKey = ui::Button::withType(ui::ButtonType::Custom);
    deleteKey->setFrame({{pageX + width - 60, 137}, {40, 30}});
    deleteKey->setBackgroundColor(ui::Color::clear());
    deleteKey->setImage(ui::Image::named("emoji_delete"));
    deleteKey->setImage(ui::Image::named("emoji_delete_pressed"), ui::ControlState::Highlighted);
    deleteKey->addTarget(weakSelf<CustomEmojiView>(), &CustomEmojiView::backspaceText, ui::ControlEvent::TouchUpInside);
    pageScroll_->addSubview(deleteKey);
  }
  addSubview(pageScroll_);

  pageCtrl_ = foundation::make<ui::PageControl>(ui::Rect{{(width - 220) / 2, size.height - 40}, {120, 20}});
  pageCtrl_->setCurrentPageIndicatorTintColor(ui::Color::black());
  pageCtrl_->setPageIndicatorTintColor(ui::Color::gray());
  pageCtrl_->setNumberOfPages(kPageCount);
  pageCtrl_->setCurrentPage(0);
  pageCtrl_->addTarget(weakSelf<CustomEmojiView>(), &CustomEmojiView::pageTurn, ui::ControlEvent::ValueChanged);
  addSubview(pageCtrl_);

  auto send = ui::Button::withType(ui::ButtonType::Custom);
  send->setFrame({{size.width - 80, size.height - 40}, {60, 30}});
  send->setBackgroundImage(sendButtonBackground("common_resizable_blue_N"));
  send->setBackgroundImage(sendButtonBackground("common_resizable_blue_H"), ui::ControlState::Highlighted);
  send->setTitle("发送");
  send->titleLabel().setFont(ui::Font::system(13));
  send->addTarget(weakSelf<CustomEmojiView>(), &CustomEmojiView::emojiSendBtn, ui::ControlEvent::TouchUpInside);
  addSubview(send);
}

void CustomEmojiView::putExpress(ui::Control& key) {
  if (auto host = delegate()) host->emojiBtnInput(key.tag());
}

void CustomEmojiView::backspaceText(ui::Control& /*key*/) {
  if (auto host = delegate()) host->backspaceText();
}

void CustomEmojiView::emojiSendBtn(ui::Control& button) {
  auto* send = dynamic_cast<ui::Button*>(&button);
  if (auto host = delegate(); host && send) host->emojiSendBtn(*send);
}

void CustomEmojiView::pageTurn(ui::Control& /*pageControl*/) {
  const ui::Size size = pageScroll_->frame().size;
  pageScroll_->scrollRectToVisible({{size.width * pageCtrl_->currentPage(), 0}, size}, true);
}

void CustomEmojiView::didEndDecelerating(ui::ScrollView& scrollView) {
  if (scrollView.tag() != kPageScrollTag || scrollView.frame().width() <= 0) return;
  pageCtrl_->setCurrentPage(static_cast<int>(std::trunc(scrollView.contentOffset().x / scrollView.frame().width())));
}
