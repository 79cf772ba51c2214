#pragma once

#include "platform/ui/color.h"

namespace ui {
class View;
}  // namespace ui

// The view category AddLayer: rounded corners and borders on a view's layer. Main thread only.
struct ViewAddLayer {
  // Clips the view to its bounds and rounds its corners.
  static void addlayerRadius(ui::View& view, double radius);
  // A border of that colour and width, then the corners rounded as above.
  static void addborderColor(ui::View& view, ui::Color color, double width, double radius);
};
