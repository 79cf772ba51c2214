#pragma once

#include <cairo.h>

namespace ui {

class PageControl;
class SegmentedControl;
class Switch;

// The phone's own look of the small controls, which record no drawing in the model; each is
// painted in its own bounds' coordinates, under its subviews.

// The outline in the tint colour (the layer's corner radius when it sets one), dividers
// between equal segments, the selected segment filled with the tint and its title cut out of
// the fill (what lies below shows through) unless the selected title colour is set, the other
// titles in the normal title colour or the tint.
void paintSegmentedControl(cairo_t* cr, const SegmentedControl& control);
// A pill: green with the knob on the right when on, white with a grey rim and the knob on the
// left when off.
void paintSwitch(cairo_t* cr, const Switch& control);
// A dot per page, centred, the current page's in its own colour.
void paintPageControl(cairo_t* cr, const PageControl& control);

}  // namespace ui
