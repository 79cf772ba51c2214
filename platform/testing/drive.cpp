#include "platform/testing/drive.h"

#include <cmath>
#include <vector>

#include "platform/base/clock.h"
#include "platform/foundation/text.h"
#include "platform/ui/application.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/pull_to_refresh.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view_tree.h"
#include "platform/ui/window.h"

namespace testkit {
namespace {

ui::Point centreInWindow(const ui::View& view) {
  const ui::Rect b = view.bounds();
  return view.convertPointTo(b.center(), nullptr);
}

// A cell of a table between the hit view and the window, with its table.
bool selectRowUnder(ui::View& hit) {
  for (ui::View* v = &hit; v; v = v->superview()) {
    auto* cell = dynamic_cast<ui::TableViewCell*>(v);
    if (!cell) continue;
    auto* table = dynamic_cast<ui::TableView*>(cell->superview());
    if (!table) return false;
    if (auto path = table->indexPathForCell(*cell)) {
      table->simulateTapOnRow(*path);
      return true;
    }
    return false;
  }
  return false;
}

// A control's own answer to a tap at `point` (window coordinates): a switch flips, a segmented
// control selects the segment under the finger.
void tapControl(ui::Control& control, ui::Point point) {
  if (!control.isEnabled()) return;
  if (auto* toggle = dynamic_cast<ui::Switch*>(&control)) {
    toggle->simulateFlip();
  } else if (auto* segments = dynamic_cast<ui::SegmentedControl*>(&control); segments && segments->numberOfSegments() > 0) {
    const double x = control.convertPointFrom(point, nullptr).x - control.bounds().x();
    const double width = control.bounds().width() / segments->numberOfSegments();
    if (width > 0) segments->simulateSelect(static_cast<int>(std::floor(x / width)));
  }
}

// The pan recognizer nearest the view a finger lands on that may begin; null when none.
std::shared_ptr<ui::GestureRecognizer> panFor(ui::View& hit) {
  for (ui::View* v = &hit; v; v = v->superview()) {
    for (const auto& recognizer : v->gestureRecognizers()) {
      if (dynamic_cast<ui::PanGestureRecognizer*>(recognizer.get()) &&
          !dynamic_cast<ui::ScreenEdgePanGestureRecognizer*>(recognizer.get()) && recognizer->shouldBegin()) {
        return recognizer;
      }
    }
  }
  return nullptr;
}

ui::ScrollView* scrollViewFor(ui::View& hit) {
  for (ui::View* v = &hit; v; v = v->superview()) {
    if (auto* scroll = dynamic_cast<ui::ScrollView*>(v); scroll && scroll->isScrollEnabled()) return scroll;
  }
  return nullptr;
}

}  // namespace

std::shared_ptr<ui::View> catcherOf(const ui::View& view) {
  ui::Window* window = view.window();
  if (!window || window->isHidden()) return nullptr;
  return window->hitTest(centreInWindow(view));
}

std::string tapView(ui::View& view) { return tapView(view, 1, view.bounds().center()); }

std::string tapView(ui::View& view, int taps, ui::Point at) {
  ui::Window* window = view.window();
  if (!window) return "the view is not in a window: " + ui::describeView(view);
  const ui::Point point = view.convertPointTo(at, nullptr);
  auto hit = window->hitTest(point);
  if (!hit) return "nothing takes a touch at " + ui::describe(point) + " for " + ui::describeView(view);
  // A view that takes no touches passes them to what lies under it, which may be its container.
  if (!hit->isDescendantOf(&view) && !view.isDescendantOf(hit.get())) {
    return "the touch meant for " + ui::describeView(view) + " lands on " + ui::describeView(*hit);
  }
  if (auto control = std::dynamic_pointer_cast<ui::Control>(hit)) {
    control->setHighlighted(true);
    control->sendActions(ui::ControlEvent::TouchDown);
    control->setHighlighted(false);
    tapControl(*control, point);
    control->sendActions(ui::ControlEvent::TouchUpInside);
    return {};
  }
  for (ui::View* v = hit.get(); v; v = v->superview()) {
    for (const auto& recognizer : v->gestureRecognizers()) {
      auto* tap = dynamic_cast<ui::TapGestureRecognizer*>(recognizer.get());
      if (!tap || tap->numberOfTapsRequired() != taps) continue;
      if (auto mustFail = recognizer->requiredToFail(); mustFail && mustFail->shouldBegin()) {
        auto* other = dynamic_cast<ui::TapGestureRecognizer*>(mustFail.get());
        if (!other || other->numberOfTapsRequired() == taps) continue;
      }
      if (recognizer->recognize(point)) return {};
    }
  }
  if (selectRowUnder(*hit)) return {};
  ui::Touch touch{point, 1, hit, window->self<ui::Window>(), point};
  hit->touchesBegan(touch);
  hit->touchesEnded(touch);
  return {};
}

std::string tapAt(ui::Window& window, ui::Point point, std::shared_ptr<ui::View>* tapped) {
  auto hit = window.hitTest(point);
  if (!hit) return "nothing takes a touch at " + ui::describe(point);
  if (tapped) *tapped = hit;
  return tapView(*hit, 1, hit->convertPointFrom(point, nullptr));
}

std::string dragView(ui::View& view, ui::Point at, ui::Point by) {
  ui::Window* window = view.window();
  if (!window) return "the view is not in a window: " + ui::describeView(view);
  const ui::Point from = view.convertPointTo(at, nullptr);
  auto hit = window->hitTest(from);
  if (!hit) return "nothing takes a touch at " + ui::describe(from);
  if (!hit->isDescendantOf(&view) && !view.isDescendantOf(hit.get())) {
    return "the finger meant for " + ui::describeView(view) + " lands on " + ui::describeView(*hit);
  }
  // The finger's way, in even steps: what follows it (a handle) moves with it step by step.
  std::vector<ui::Point> way;
  for (int step = 0; step <= kDragSteps; ++step) {
    const double part = static_cast<double>(step) / kDragSteps;
    way.push_back({from.x + by.x * part, from.y + by.y * part});
  }
  if (auto pan = panFor(*hit)) {
    pan->recognize(way);
    return {};
  }
  if (auto* scroll = scrollViewFor(*hit)) {
    scroll->simulateDrag(by);
    return {};
  }
  const auto windowRef = window->self<ui::Window>();
  hit->touchesBegan(ui::Touch{way.front(), 1, hit, windowRef, way.front()});
  for (size_t i = 1; i < way.size(); ++i) hit->touchesMoved(ui::Touch{way[i], 1, hit, windowRef, way[i - 1]});
  hit->touchesEnded(ui::Touch{way.back(), 1, hit, windowRef, way[way.size() - 2]});
  return {};
}

void shakeDevice() {
  auto key = ui::Application::shared().keyWindow();
  if (!key) return;
  std::shared_ptr<ui::Responder> target = key->firstResponder();
  if (!target) target = key;
  const ui::MotionEvent event{ui::EventSubtype::MotionShake, foundation::clock().now()};
  target->motionBegan(event.subtype, event);
  target->motionEnded(event.subtype, event);
}

size_t typeText(ui::TextField& field, std::string_view text) {
  if (!field.isFirstResponder() && !field.becomeFirstResponder()) return 0;
  size_t typed = 0;
  for (const std::string& cluster : foundation::text::composedCharacters(text)) {
    if (field.simulateTyping(cluster)) ++typed;
  }
  return typed;
}

size_t typeText(ui::TextView& view, std::string_view text) {
  if (!view.isFirstResponder() && !view.becomeFirstResponder()) return 0;
  size_t typed = 0;
  for (const std::string& cluster : foundation::text::composedCharacters(text)) {
    if (view.simulateTyping(cluster)) ++typed;
  }
  return typed;
}

void pullDown(ui::ScrollView& scroll) {
  const double past = scroll.minimumContentOffset().y - ui::PullToRefresh::kTriggerDistance - 1;
  scroll.simulateDrag({0, scroll.contentOffset().y - past});
}

void pullUp(ui::ScrollView& scroll) {
  const double past = scroll.maximumContentOffset().y + ui::PullToRefresh::kTriggerDistance + 1;
  scroll.simulateDrag({0, scroll.contentOffset().y - past});
}

void dragTo(ui::ScrollView& scroll, ui::Point offset) {
  const ui::Point from = scroll.contentOffset();
  scroll.simulateDrag({from.x - offset.x, from.y - offset.y});
}

}  // namespace testkit
