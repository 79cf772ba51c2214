#pragma once

#include <memory>

#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

namespace ui {
class Button;
class Control;
class PageControl;
}  // namespace ui

// What the emoji keyboard's host does with its keys.
class CustomEmojiViewDelegate {
 public:
  virtual ~CustomEmojiViewDelegate() = default;
  // The key of emoji `id` (0 to 170) was tapped.
  virtual void emojiBtnInput(int id) = 0;
  virtual void backspaceText() = 0;
  virtual void emojiSendBtn(ui::Button& sendButton) = 0;
};

// The chat's emoji keyboard: 216 points high, seven swipeable pages of emoji keys, each with a
// delete key, and below them a page control and a send button that stay in place. One per
// process, built for the screen width of its first use. Main thread only.
class CustomEmojiView : public ui::View, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(CustomEmojiView)

 public:
  static constexpr double kHeight = 216;
  static constexpr int kPageCount = 7;
  static constexpr int kLastEmojiId = 170;
  static constexpr int kPageScrollTag = 100;

  // The shared keyboard, made on first use at (0, 0).
  static std::shared_ptr<CustomEmojiView> shardInstance();

  // Takes the main screen's width and the keyboard height, keeping the origin of `frame`.
  explicit CustomEmojiView(ui::Rect frame = {});
  void didInit() override;

  ui::ScrollView& pageScroll() { return *pageScroll_; }
  ui::PageControl& pageCtrl() { return *pageCtrl_; }
  std::shared_ptr<CustomEmojiViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<CustomEmojiViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void putExpress(ui::Control& key);
  void backspaceText(ui::Control& key);
  void emojiSendBtn(ui::Control& button);
  void pageTurn(ui::Control& pageControl);
  void didEndDecelerating(ui::ScrollView& scrollView) override;

 private:
  std::shared_ptr<ui::ScrollView> pageScroll_;
  std::shared_ptr<ui::PageControl> pageCtrl_;
  std::weak_ptr<CustomEmojiViewDelegate> delegate_;
};
