// The own camera's small picture: dragged by any finger on the screen, kept inside the screen
// above the call bar while it moves, snapped into the corner of its quarter when let go.
#include "app/calls/VideoViewController.h"
#include "platform/ui/screen.h"

ui::Point VideoViewController::dragLimits() const {
  const ui::Rect screen = ui::Screen::main().bounds();
  const ui::Size size = localVideoView_->frame().size;
  const double bar = callBar_ ? kBarHeight : 0;
  return {screen.width() - size.width, screen.height() - size.height - bar - ui::Screen::kStatusBarHeight};
}

// Only the first bound the new origin crosses is applied.
void VideoViewController::touchesMoved(const ui::Touch& touch) {
  if (!localVideoView_) return;
  const ui::Point current = touch.locationIn(*localVideoView_);
  const ui::Point previous = touch.previousLocationIn(*localVideoView_);
  ui::Rect frame = localVideoView_->frame();
  frame.origin.x += current.x - previous.x;
  frame.origin.y += current.y - previous.y;
  const auto [w, h] = dragLimits();
  if (frame.origin.x <= 0) {
    frame.origin.x = 0;
  } else if (frame.origin.y <= 0) {
    frame.origin.y = 0;
  } else if (frame.origin.x >= w) {
    frame.origin.x = w;
  } else if (frame.origin.y >= h) {
    frame.origin.y = h;
  }
  localVideoView_->setFrame(frame);
}

void VideoViewController::touchesEnded(const ui::Touch& /*touch*/) {
  if (!localVideoView_) return;
  ui::Rect frame = localVideoView_->frame();
  const auto [w, h] = dragLimits();
  frame.origin.x = frame.origin.x < w / 2 ? 0 : w;
  frame.origin.y = frame.origin.y < h / 2 ? 0 : h;
  localVideoView_->setFrame(frame);
}
