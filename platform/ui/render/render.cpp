#include "platform/ui/render/render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include <cairo.h>

#include "platform/base/date.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/files.h"
#include "platform/ui/application.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/render/text_painter.h"
#include "platform/ui/render/tree_painter.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr double kStatusBarFontSize = 12;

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

// A picture of `size` points at `scale`, painted by `paint` in points.
template <class Paint>
Bitmap paintPicture(Size size, double scale, const Paint& paint) {
  if (!std::isfinite(scale) || scale <= 0) return {};
  const int width = static_cast<int>(std::ceil(size.width * scale - 1e-9));
  const int height = static_cast<int>(std::ceil(size.height * scale - 1e-9));
  if (width <= 0 || height <= 0) return {};
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  paint(cr);
  cairo_destroy(cr);
  Bitmap bitmap = bitmapFromSurface(surface);
  cairo_surface_destroy(surface);
  return bitmap;
}

// The status bar the phone lays over the key window: the time, centred.
void paintStatusBar(cairo_t* cr, const Window& window) {
  const auto& application = Application::shared();
  if (application.isStatusBarHidden() || application.keyWindow().get() != &window) return;
  const Color color = application.statusBarStyle() == StatusBarStyle::LightContent ? Color::white() : Color::black();
  const std::string time = foundation::DateFormatter("HH:mm").string(foundation::Date::now());
  const Font font = Font::boldSystem(kStatusBarFontSize);
  const double width = TextMetrics::width(time, font);
  const Rect bar = application.statusBarFrame();
  paintText(cr, time, font, color,
            {bar.midX() - width / 2, bar.midY() - font.lineHeight() / 2, width, font.lineHeight()});
}

}  // namespace

Bitmap renderView(const View& view, double scale) {
  return paintPicture(view.bounds().size, scale, [&view](cairo_t* cr) { TreePainter(cr).paintView(view, false); });
}

Bitmap renderWindow(const Window& window) { return renderWindow(window, Screen::main().scale()); }

Bitmap renderWindow(const Window& window, double scale) {
  return paintPicture(window.bounds().size, scale, [&window](cairo_t* cr) {
    TreePainter(cr).paintView(window, false);
    paintStatusBar(cr, window);
  });
}

bool renderPng(const Window& window, std::string_view path) {
  const std::string png = ImageCodec::encodePng(renderWindow(window));
  return !png.empty() && foundation::files::writeAtomic(path, png);
}

}  // namespace ui
