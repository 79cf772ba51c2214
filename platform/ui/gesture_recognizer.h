#pragma once

#include <memory>
#include <vector>

#include "platform/base/object.h"
#include "platform/ui/geometry.h"
#include "platform/ui/target_action.h"

namespace ui {

class GestureRecognizer;
class View;

class GestureRecognizerDelegate {
 public:
  virtual ~GestureRecognizerDelegate() = default;
  virtual bool shouldBegin(GestureRecognizer&) { return true; }
};

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed };

// A gesture attached to a view. Touches are not tracked finger by finger: the test driver
// says which gesture happened where (recognize()), and the recognizer asks its delegate
// whether it may begin, then calls its actions. Main thread only.
class GestureRecognizer : public foundation::Object {
  FOUNDATION_CLASS(GestureRecognizer)

 public:
  template <class T, class C, class... Args>
  void addTarget(std::weak_ptr<T> target, void (C::*method)(Args...)) {
    actions_.addTarget(std::move(target), method, kAllEvents);
  }
  void addAction(std::function<void(GestureRecognizer&)> action) { actions_.addAction(std::move(action), kAllEvents); }

  View* view() const { return view_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  GestureState state() const { return state_; }
  void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<GestureRecognizerDelegate> delegate() const { return delegate_.lock(); }
  bool cancelsTouchesInView() const { return cancelsTouchesInView_; }
  void setCancelsTouchesInView(bool cancels) { cancelsTouchesInView_ = cancels; }
  // Another recognizer that must fail before this one may fire.
  void requireToFail(std::weak_ptr<GestureRecognizer> other) { mustFail_ = std::move(other); }
  std::shared_ptr<GestureRecognizer> requiredToFail() const { return mustFail_.lock(); }

  // Where the gesture happened, in `view`'s coordinates (null: the window's).
  Point locationIn(const View* view) const;

  // Whether the gesture may start: enabled, in a view, and the delegate agrees.
  bool shouldBegin();
  // The gesture happened at `windowLocation`: when it may begin, the actions run with the
  // states a discrete gesture goes through (Ended); true when they ran.
  bool recognize(Point windowLocation);
  // A continuous gesture: Began, Changed for each point, Ended; false when it may not begin.
  bool recognize(const std::vector<Point>& windowLocations);

  // Set by View::addGestureRecognizer.
  void setView(View* view) { view_ = view; }

 private:
  static constexpr unsigned kAllEvents = ~0u;
  void setState(GestureState state);

  TargetActionList<GestureRecognizer> actions_;
  View* view_ = nullptr;  // Not owned: the view owns its recognizers.
  std::weak_ptr<GestureRecognizerDelegate> delegate_;
  std::weak_ptr<GestureRecognizer> mustFail_;
  GestureState state_ = GestureState::Possible;
  Point location_;
  bool enabled_ = true;
  bool cancelsTouchesInView_ = true;
};

class TapGestureRecognizer : public GestureRecognizer {
  FOUNDATION_CLASS(TapGestureRecognizer)

 public:
  int numberOfTapsRequired() const { return taps_; }
  void setNumberOfTapsRequired(int taps) { taps_ = taps; }

 private:
  int taps_ = 1;
};

class LongPressGestureRecognizer : public GestureRecognizer {
  FOUNDATION_CLASS(LongPressGestureRecognizer)

 public:
  double minimumPressDuration() const { return minimumPressDuration_; }
  void setMinimumPressDuration(double seconds) { minimumPressDuration_ = seconds; }

 private:
  double minimumPressDuration_ = 0.5;
};

class PanGestureRecognizer : public GestureRecognizer {
  FOUNDATION_CLASS(PanGestureRecognizer)
};

// The navigation controller's swipe from the left edge that pops the top screen.
class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
  FOUNDATION_CLASS(ScreenEdgePanGestureRecognizer)
};

}  // namespace ui
