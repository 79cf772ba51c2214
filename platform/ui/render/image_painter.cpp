#include "platform/ui/render/image_painter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/image.h"

namespace ui {

namespace {

// Pixels [from, to) of one side of the picture, shown on the points [at, at + length).
struct Piece {
  double from = 0, to = 0, at = 0, length = 0;
};

// One side of the picture (`side` points in `pixels` pixels) shown `length` points long from
// `at`. With a cap, the `cap` points before the stretching line and those after it keep their
// size (shrunk alike where the place is too short for both) and the line, one point, takes the
// rest; without one the whole side stretches.
std::array<Piece, 3> piecesOf(double cap, double side, int pixels, double at, double length) {
  if (cap <= 0 || cap + 1 > side) return {Piece{0, static_cast<double>(pixels), at, length}, Piece{}, Piece{}};
  const double perPoint = pixels / side;
  const double shrink = std::min(1.0, length / (side - 1));
  const double before = cap * shrink;
  const double after = (side - cap - 1) * shrink;
  return {Piece{0, cap * perPoint, at, before},
          Piece{cap * perPoint, (cap + 1) * perPoint, at + before, length - before - after},
          Piece{(cap + 1) * perPoint, static_cast<double>(pixels), at + length - after, after}};
}

// The surface as the source, drawn at the current transform from its top left corner, its
// edge pixels carried on beyond it.
void setPixels(cairo_t* cr, cairo_surface_t* surface) {
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  // cairo's default filter convolves whenever a picture shrinks, at many times the cost of
  // the whole rest of a screen; down to half size bilinear looks the same.
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr, &toDevice);
  const double devicePixelsPerPixel =
      std::min(std::hypot(toDevice.xx, toDevice.yx), std::hypot(toDevice.xy, toDevice.yy));
  if (devicePixelsPerPixel >= 0.5) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
}

void paintPiece(cairo_t* cr, cairo_surface_t* surface, const Piece& x, const Piece& y) {
  if (x.length <= 0 || y.length <= 0 || x.to <= x.from || y.to <= y.from) return;
  cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, x.from, y.from, x.to - x.from, y.to - y.from);
  cairo_save(cr);
  // Pieces meet edge to edge: each covers whole pixels, so no seam shows between them.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_rectangle(cr, x.at, y.at, x.length, y.length);
  cairo_translate(cr, x.at, y.at);
  cairo_scale(cr, x.length / (x.to - x.from), y.length / (y.to - y.from));
  setPixels(cr, part);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_surface_destroy(part);
}

}  // namespace

void paintImagePixels(cairo_t* cr, cairo_surface_t* surface, const Image& image, const Rect& rect) {
  const int w = cairo_image_surface_get_width(surface);
  const int h = cairo_image_surface_get_height(surface);
  const Size size = image.size();
  if (image.isStretchable()) {
    const auto columns = piecesOf(image.leftCapWidth(), size.width, w, rect.x(), rect.width());
    const auto rows = piecesOf(image.topCapHeight(), size.height, h, rect.y(), rect.height());
    for (const Piece& row : rows) {
      for (const Piece& column : columns) paintPiece(cr, surface, column, row);
    }
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, rect.x(), rect.y());
  cairo_scale(cr, rect.width() / w, rect.height() / h);
  setPixels(cr, surface);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace ui
