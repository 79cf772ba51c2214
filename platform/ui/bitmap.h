#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace ui {

// Pixels, 8-bit RGBA, not premultiplied, rows top to bottom.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Bitmap() = default;
  Bitmap(int w, int h, Color fill = Color::clear());

  bool isEmpty() const { return width <= 0 || height <= 0; }
  Color pixel(int x, int y) const;
  // Source-over blending of `color` into the pixels inside `area` (in pixels, clipped).
  void fill(const Rect& area, Color color);
  // Overwrites the pixels inside `area` with transparent black.
  void clear(const Rect& area);
  // Draws `source` scaled into `area` (nearest pixel), blended source-over, clipped.
  void draw(const Bitmap& source, const Rect& area);
};

}  // namespace ui
