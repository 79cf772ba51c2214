#include "platform/ui/bitmap.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

std::uint8_t toByte(double component) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(component, 0.0, 1.0) * 255));
}

// The pixel columns or rows whose centres fall inside [from, to), clipped to [0, limit).
std::pair<int, int> pixelSpan(double from, double to, int limit) {
  const int first = std::max(0, static_cast<int>(std::ceil(from - 0.5)));
  const int last = std::min(limit, static_cast<int>(std::ceil(to - 0.5)));
  return {first, last};
}

void blend(std::uint8_t* out, const std::uint8_t* in) {
  const double alpha = in[3] / 255.0;
  if (alpha >= 1) {
    std::copy(in, in + 4, out);
    return;
  }
  const double below = out[3] / 255.0 * (1 - alpha);
  const double total = alpha + below;
  for (int k = 0; k < 3; ++k) {
    out[k] = total > 0 ? static_cast<std::uint8_t>(std::lround((in[k] * alpha + out[k] * below) / total)) : 0;
  }
  out[3] = toByte(total);
}

}  // namespace

Bitmap::Bitmap(int w, int h, Color color)
    : width(std::max(0, w)), height(std::max(0, h)), rgba(static_cast<size_t>(width) * height * 4) {
  if (color.a > 0) fill(Rect{0, 0, static_cast<double>(width), static_cast<double>(height)}, color);
}

Color Bitmap::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  const std::uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
}

void Bitmap::fill(const Rect& area, Color color) {
  const Rect r = area.standardized();
  const auto [x0, x1] = pixelSpan(r.minX(), r.maxX(), width);
  const auto [y0, y1] = pixelSpan(r.minY(), r.maxY(), height);
  const std::uint8_t source[4] = {toByte(color.r), toByte(color.g), toByte(color.b), toByte(color.a)};
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) blend(&rgba[(static_cast<size_t>(y) * width + x) * 4], source);
  }
}

void Bitmap::clear(const Rect& area) {
  const Rect r = area.standardized();
  const auto [x0, x1] = pixelSpan(r.minX(), r.maxX(), width);
  const auto [y0, y1] = pixelSpan(r.minY(), r.maxY(), height);
  for (int y = y0; y < y1; ++y) {
    std::fill_n(&rgba[(static_cast<size_t>(y) * width + x0) * 4], std::max(0, x1 - x0) * 4, 0);
  }
}

void Bitmap::draw(const Bitmap& source, const Rect& area) {
  const Rect r = area.standardized();
  if (source.isEmpty() || r.isEmpty()) return;
  const auto [x0, x1] = pixelSpan(r.minX(), r.maxX(), width);
  const auto [y0, y1] = pixelSpan(r.minY(), r.maxY(), height);
  for (int y = y0; y < y1; ++y) {
    const int sy = std::clamp(static_cast<int>((y + 0.5 - r.minY()) * source.height / r.height()), 0, source.height - 1);
    for (int x = x0; x < x1; ++x) {
      const int sx = std::clamp(static_cast<int>((x + 0.5 - r.minX()) * source.width / r.width()), 0, source.width - 1);
      blend(&rgba[(static_cast<size_t>(y) * width + x) * 4], &source.rgba[(static_cast<size_t>(sy) * source.width + sx) * 4]);
    }
  }
}

}  // namespace ui
