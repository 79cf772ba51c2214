#include "platform/testing/drive.h"

#include "platform/foundation/text.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/pull_to_refresh.h"
#include "platform/ui/scroll_view.h"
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
