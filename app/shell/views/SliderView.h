#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/base/timer.h"
#include "platform/foundation/value.h"
#include "platform/ui/button.h"
#include "platform/ui/page_control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"

// A sideways banner slider without end: for items A..Z the pages are Z, A, ..., Z, A, and the
// container always comes to rest on a real item (the copies at both ends jump to the item they
// repeat). With more than one item it advances every 3 seconds; a drag stops the timer and
// starts it again when the container rests. The notifications "KNotificationReStartTimer" and
// "KNotificationCloseTimer" restart and stop every slider's timer. Main thread only.
class SliderView : public ui::View, public ui::ScrollViewDelegate {
  FOUNDATION_CLASS(SliderView)

 public:
  static constexpr double kTickSeconds = 3.0;
  static constexpr double kTickSlide = 0.3;
  static constexpr const char* kRestartNotification = "KNotificationReStartTimer";
  static constexpr const char* kCloseNotification = "KNotificationCloseTimer";

  explicit SliderView(ui::Rect frame);
  // initWithFrame:WithClicked: keeps the callback and shows a page indicator along the bottom.
  SliderView(ui::Rect frame, std::function<void()> sliderClicked);
  ~SliderView() override;
  void didInit() override;

  // (Re)builds the pages as plain buttons; at least one item.
  void setupViews(const std::vector<foundation::Value>& items);
  // (Re)builds the pages as white notice rows with the "radio.png" icon and an empty label.
  void setNotification(const std::vector<foundation::Value>& items);
  void reStartTimer();
  void closeTimer();
  // A tap on a page: nothing further.
  void buttonHandler() {}

  void willBeginDragging(ui::ScrollView&) override { closeTimer(); }
  void didEndDecelerating(ui::ScrollView&) override;

  const std::shared_ptr<ui::ScrollView>& slideContainerView() const { return slideContainerView_; }
  const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return buttons_; }
  const std::vector<foundation::Value>& focusNews() const { return focusNews_; }
  const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
  bool isTimerRunning() const { return timer_ != nullptr; }

 private:
  void scrollTimer();
  void settlePage();

  std::shared_ptr<ui::ScrollView> slideContainerView_;
  std::vector<std::shared_ptr<ui::Button>> buttons_;
  std::vector<foundation::Value> focusNews_;
  std::shared_ptr<ui::PageControl> pageControl_;
  std::shared_ptr<foundation::Timer> timer_;
  std::function<void()> sliderClicked_;
  bool withClicked_ = false;
};
