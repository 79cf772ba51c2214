#include "app/chat/CustomEmojiView.h"

#include "platform/foundation/shared.h"
#include "platform/ui/button.h"
#include "platform/ui/page_control.h"
#include "platform/ui/screen.h"

std::shared_ptr<CustomEmojiView> CustomEmojiView::shardInstance() {
  return foundation::Shared<CustomEmojiView>::instance([] {
    return foundation::make<CustomEmojiView>(ui::Rect{{0, 0}, {ui::Screen::main().bounds().size.width, kHeight}});
  });
}

CustomEmojiView::CustomEmojiView(ui::Rect frame) : ui::View(frame) {}

void CustomEmojiView::didInit() {
  ui::View::didInit();
  pageScroll_ = foundation::make<ui::ScrollView>();
  pageCtrl_ = foundation::make<ui::PageControl>();
}

void CustomEmojiView::putExpress(ui::Control& /*key*/) {}
void CustomEmojiView::backspaceText(ui::Control& /*key*/) {}
void CustomEmojiView::emojiSendBtn(ui::Control& /*button*/) {}
void CustomEmojiView::pageTurn(ui::Control& /*pageControl*/) {}
void CustomEmojiView::didEndDecelerating(ui::ScrollView& /*scrollView*/) {}
