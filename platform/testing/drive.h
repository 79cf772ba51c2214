#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/geometry.h"

namespace ui {
class ScrollView;
class TextField;
class TextView;
class View;
class Window;
}  // namespace ui

// What a finger and a keyboard do to views, as the platform delivers it. The harness wraps
// these with settling and failure messages.
namespace testkit {

// The view a touch at the centre of `view` lands on, or null (off screen, nothing there).
std::shared_ptr<ui::View> catcherOf(const ui::View& view);

// Taps the centre of `view`. The touch goes to the view the hit test finds, which must be
// `view`, inside it, or (when `view` takes no touches) a view containing it: an enabled control gets TouchDown then TouchUpInside; otherwise the
// nearest tap recognizer that may begin takes it; otherwise a table row under it is selected;
// otherwise the touch travels up the responder chain. A switch flips and a segmented control
// selects the segment under the finger, between its TouchDown and TouchUpInside. "" on
// success, else what went wrong.
std::string tapView(ui::View& view);
// The same with `taps` taps at `point` (the view's coordinates): only tap recognizers that need
// that many taps take it, and a recognizer waiting for another to fail fires once that one
// cannot (it needs another number of taps, or may not begin).
std::string tapView(ui::View& view, int taps, ui::Point point);

// A tap at `point` of the window: the view the hit test finds there takes it as tapView's
// does. "" on success (then `tapped` is that view), else what went wrong.
std::string tapAt(ui::Window& window, ui::Point point, std::shared_ptr<ui::View>* tapped = nullptr);

// A finger put down at `at` (the view's coordinates), moved by `by` in kDragSteps even steps
// and lifted. The touch lands as a tap's does; the nearest pan recognizer that may begin (not
// the back swipe) follows it, else the nearest scroll view drags its content, else the view
// that was hit gets the touches (began, moved for each step, ended), which travel up the
// responder chain. "" on success, else what went wrong.
inline constexpr int kDragSteps = 10;
std::string dragView(ui::View& view, ui::Point at, ui::Point by);

// Shakes the phone: the key window's first responder (else the window itself) gets the shake's
// begin and end, which travel up the responder chain while unhandled.
void shakeDevice();

// Types text into the field cluster by cluster (each asks shouldChangeCharacters); it becomes
// first responder first. How many clusters went in.
size_t typeText(ui::TextField& field, std::string_view text);
size_t typeText(ui::TextView& view, std::string_view text);

// Drags a scroll view's content past its top (or bottom) and lets go.
void pullDown(ui::ScrollView& scroll);
void pullUp(ui::ScrollView& scroll);
// Drags until the offset is `offset` (settling inside the content).
void dragTo(ui::ScrollView& scroll, ui::Point offset);

}  // namespace testkit
