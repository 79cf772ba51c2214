#include "platform/ui/render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <cairo.h>

#include "platform/foundation/files.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/render/tree_painter.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

// cairo's premultiplied native-endian ARGB to straight RGBA bytes.
Bitmap bitmapFromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  Bitmap bitmap(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < bitmap.width; ++x) {
      const std::uint32_t argb = row[x];
      const std::uint32_t a = argb >> 24;
      std::uint8_t* out = &bitmap.rgba[(static_cast<size_t>(y) * bitmap.width + x) * 4];
      const auto straight = [a](std::uint32_t c) {
        return static_cast<std::uint8_t>(a == 0 ? 0 : std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
      };
      out[0] = straight((argb >> 16) & 0xff);
      out[1] = straight((argb >> 8) & 0xff);
      out[2] = straight(argb & 0xff);
      out[3] = static_cast<std::uint8_t>(a);
    }
  }
  return bitmap;
}

}  // namespace

Bitmap renderView(const View& view, double scale) {
  const Size size = view.bounds().size;
  const int width = static_cast<int>(std::ceil(size.width * scale - 1e-9));
  const int height = static_cast<int>(std::ceil(size.height * scale - 1e-9));
  if (width <= 0 || height <= 0 || !std::isfinite(scale)) return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  {
    TreePainter painter(cr);
    painter.paintView(view, false);
  }
  cairo_destroy(cr);
  Bitmap bitmap = bitmapFromSurface(surface);
  cairo_surface_destroy(surface);
  return bitmap;
}

Bitmap renderWindow(const Window& window) { return renderWindow(window, Screen::main().scale()); }

Bitmap renderWindow(const Window& window, double scale) { return renderView(window, scale); }

bool renderPng(const Window& window, std::string_view path) {
  const std::string png = ImageCodec::encodePng(renderWindow(window));
  return !png.empty() && foundation::files::writeAtomic(path, png);
}

}  // namespace ui
