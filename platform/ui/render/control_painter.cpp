#include "platform/ui/render/control_painter.h"

#include <algorithm>
#include <string>

#include "platform/ui/font.h"
#include "platform/ui/layer.h"
#include "platform/ui/page_control.h"
#include "platform/ui/render/shapes.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"

namespace ui {

namespace {

constexpr double kSegmentCornerRadius = 4;
constexpr double kSegmentLineWidth = 1;
constexpr double kSegmentTitlePadding = 4;
constexpr double kSegmentFontSize = 13;

constexpr double kSwitchKnobInset = 2;
constexpr double kSwitchRimWidth = 1.5;
constexpr Color kSwitchOnColor{76 / 255.0, 217 / 255.0, 100 / 255.0, 1};
constexpr Color kSwitchRimColor{229 / 255.0, 229 / 255.0, 229 / 255.0, 1};
constexpr Color kSwitchKnobEdgeColor{0, 0, 0, 0.15};

constexpr double kPageDotDiameter = 7;
constexpr double kPageDotGap = 9;

void fill(cairo_t* cr, Color color) {
  setSource(cr, color);
  cairo_fill(cr);
}

}  // namespace

void paintSegmentedControl(cairo_t* cr, const SegmentedControl& control) {
  const int count = control.numberOfSegments();
  const Rect bounds = control.bounds();
  if (count <= 0 || bounds.width() <= 0 || bounds.height() <= 0) return;
  const Color tint = control.tintColor();
  const double radius =
      std::min(control.layer().cornerRadius() > 0 ? control.layer().cornerRadius() : kSegmentCornerRadius,
               std::min(bounds.width(), bounds.height()) / 2);
  const double width = bounds.width() / count;
  const Font font = Font::system(kSegmentFontSize);
  const auto segment = [&](int index) {
    return Rect{bounds.x() + index * width, bounds.y(), width, bounds.height()};
  };
  const auto titleBox = [&](int index) {
    const Rect whole = segment(index);
    return Rect{whole.x() + kSegmentTitlePadding, whole.y(), whole.width() - 2 * kSegmentTitlePadding, whole.height()};
  };

  cairo_save(cr);
  addRoundedRect(cr, bounds, radius);
  cairo_clip(cr);
  const int selected = control.selectedSegmentIndex();
  if (selected >= 0 && selected < count) {
    const std::string title = control.titleForSegment(selected);
    const auto selectedColor = control.titleTextAttributes(ControlState::Selected).textColor;
    cairo_push_group(cr);
    cairo_rectangle(cr, segment(selected).x(), bounds.y(), width, bounds.height());
    fill(cr, tint);
    if (!selectedColor) cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
    paintCentredLine(cr, title, font, selectedColor.value_or(Color::black()), titleBox(selected));
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  }
  const Color normal = control.titleTextAttributes(ControlState::Normal).textColor.value_or(tint);
  for (int i = 0; i < count; ++i) {
    if (i != selected) paintCentredLine(cr, control.titleForSegment(i), font, normal, titleBox(i));
    if (i == 0) continue;
    cairo_rectangle(cr, segment(i).x() - kSegmentLineWidth / 2, bounds.y(), kSegmentLineWidth, bounds.height());
    fill(cr, tint);
  }
  cairo_restore(cr);

  const double half = kSegmentLineWidth / 2;
  addRoundedRect(cr, {bounds.x() + half, bounds.y() + half, bounds.width() - 2 * half, bounds.height() - 2 * half},
                 std::max(0.0, radius - half));
  setSource(cr, tint);
  cairo_set_line_width(cr, kSegmentLineWidth);
  cairo_stroke(cr);
}

void paintSwitch(cairo_t* cr, const Switch& control) {
  const Rect bounds = control.bounds();
  const Rect track{bounds.x(), bounds.y(), Switch::kSize.width, Switch::kSize.height};
  const double radius = track.height() / 2;
  const bool on = control.isOn();
  if (on) {
    addRoundedRect(cr, track, radius);
    fill(cr, kSwitchOnColor);
  } else {
    const double half = kSwitchRimWidth / 2;
    addRoundedRect(cr, {track.x() + half, track.y() + half, track.width() - 2 * half, track.height() - 2 * half},
                   radius - half);
    setSource(cr, Color::white());
    cairo_fill_preserve(cr);
    setSource(cr, kSwitchRimColor);
    cairo_set_line_width(cr, kSwitchRimWidth);
    cairo_stroke(cr);
  }
  const double knob = track.height() - 2 * kSwitchKnobInset;
  const double knobX = on ? track.maxX() - kSwitchKnobInset - knob : track.x() + kSwitchKnobInset;
  cairo_new_path(cr);
  cairo_arc(cr, knobX + knob / 2, track.y() + kSwitchKnobInset + knob / 2, knob / 2, 0, 2 * 3.141592653589793);
  setSource(cr, Color::white());
  cairo_fill_preserve(cr);
  setSource(cr, kSwitchKnobEdgeColor);
  cairo_set_line_width(cr, 0.5);
  cairo_stroke(cr);
}

void paintPageControl(cairo_t* cr, const PageControl& control) {
  const int pages = control.numberOfPages();
  if (pages <= 0) return;
  const Rect bounds = control.bounds();
  const double width = pages * kPageDotDiameter + (pages - 1) * kPageDotGap;
  const double left = bounds.midX() - width / 2;
  for (int page = 0; page < pages; ++page) {
    cairo_new_path(cr);
    cairo_arc(cr, left + page * (kPageDotDiameter + kPageDotGap) + kPageDotDiameter / 2, bounds.midY(),
              kPageDotDiameter / 2, 0, 2 * 3.141592653589793);
    fill(cr, page == control.currentPage() ? control.currentPageIndicatorTintColor()
                                           : control.pageIndicatorTintColor());
  }
}

}  // namespace ui
