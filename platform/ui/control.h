#pragma once

#include <functional>
#include <memory>

#include "platform/ui/target_action.h"
#include "platform/ui/view.h"

namespace ui {

// Control events (the platform's bits).
enum class ControlEvent : unsigned {
  TouchDown = 1u << 0,
  TouchDownRepeat = 1u << 1,
  TouchDragInside = 1u << 2,
  TouchDragOutside = 1u << 3,
  TouchDragEnter = 1u << 4,
  TouchDragExit = 1u << 5,
  TouchUpInside = 1u << 6,
  TouchUpOutside = 1u << 7,
  TouchCancel = 1u << 8,
  ValueChanged = 1u << 12,
  EditingDidBegin = 1u << 16,
  EditingChanged = 1u << 17,
  EditingDidEnd = 1u << 18,
  EditingDidEndOnExit = 1u << 19,
  AllTouchEvents = 0x0FFFu,
  AllEditingEvents = 0xF0000u,
  AllEvents = 0xFFFFFFFFu,
};
constexpr ControlEvent operator|(ControlEvent a, ControlEvent b) {
  return static_cast<ControlEvent>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Control states; a control is in one combination of them at a time.
enum class ControlState : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };
constexpr ControlState operator|(ControlState a, ControlState b) {
  return static_cast<ControlState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into actions. Targets are held weakly and skipped once gone;
// the same target, method and events added twice count once. A disabled control lets touches
// through to what lies under it. Main thread only.
class Control : public View {
  FOUNDATION_CLASS(Control)

 public:
  using View::View;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  ControlState state() const;

  ContentHorizontalAlignment contentHorizontalAlignment() const { return horizontalAlignment_; }
  void setContentHorizontalAlignment(ContentHorizontalAlignment alignment);
  ContentVerticalAlignment contentVerticalAlignment() const { return verticalAlignment_; }
  void setContentVerticalAlignment(ContentVerticalAlignment alignment);

  // `method` takes nothing or the sender: addTarget(weakSelf<LoginVC>(), &LoginVC::login, ...).
  template <class T, class C, class... Args>
  void addTarget(std::weak_ptr<T> target, void (C::*method)(Args...), ControlEvent events) {
    actions_.addTarget(std::move(target), method, static_cast<unsigned>(events));
  }
  void addAction(std::function<void(Control&)> action, ControlEvent events) {
    actions_.addAction(std::move(action), static_cast<unsigned>(events));
  }
  // Every action of `target` (of every target for null) for these events.
  void removeTarget(const void* target, ControlEvent events = ControlEvent::AllEvents) {
    actions_.removeTarget(target, static_cast<unsigned>(events));
  }
  void sendActions(ControlEvent events);

  std::shared_ptr<View> hitTest(Point point) override;

 protected:
  // Called whenever enabled, selected or highlighted changes.
  virtual void stateDidChange() {}

 private:
  TargetActionList<Control> actions_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  ContentHorizontalAlignment horizontalAlignment_ = ContentHorizontalAlignment::Center;
  ContentVerticalAlignment verticalAlignment_ = ContentVerticalAlignment::Center;
};

}  // namespace ui
