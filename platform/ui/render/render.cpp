#include "platform/ui/render/render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include <cairo.h>

#include "platform/base/date.h"
#include "platform/foundation/date_formatter.h"
#include "platform/foundation/files.h"
#include "platform/ui/action_sheet.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/image_codec.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/render/alert_painter.h"
#include "platform/ui/render/keyboard_painter.h"
#include "platform/ui/render/sheet_painter.h"
#include "platform/ui/render/text_painter.h"
#include "platform/ui/render/tree_painter.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"
#include "platform/ui/window.h"

namespace ui {

namespace {

constexpr double kStatusBarFontSize = 12;
// cairo's limit for image surfaces.
constexpr double kMaxPictureSide = 32767;

// An opaque cairo pixel, a native-endian ARGB word (bytes B G R A in memory), as the word of
// the bytes R G B A: red and blue change places.
std::uint32_t swapRedAndBlue(std::uint32_t argb) {
  return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

// Any cairo pixel (premultiplied ARGB word) as the word of its straight R G B A bytes.
std::uint32_t straightPixel(std::uint32_t argb) {
  const std::uint32_t a = argb >> 24;
  if (a == 0xff) return swapRedAndBlue(argb);
  if (a == 0) return 0;  // premultiplied: nothing but zeros
  const auto straight = [a](std::uint32_t c) {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a));
  };
  const std::uint8_t rgba[4] = {straight((argb >> 16) & 0xff), straight((argb >> 8) & 0xff), straight(argb & 0xff),
                                static_cast<std::uint8_t>(a)};
  std::uint32_t word;
  std::memcpy(&word, rgba, sizeof word);
  return word;
}

// cairo's premultiplied native-endian ARGB to straight RGBA bytes, in place. Most of a screen
// is opaque: a block of opaque pixels only swaps red and blue, several pixels at a time; the
// division is left to the blocks that hold other pixels.
void straightenPixels(Bitmap& bitmap) {
  static_assert(std::endian::native == std::endian::little, "cairo's ARGB words are read as little-endian bytes");
  // Pixels: a quarter of a kilobyte, still in the first-level cache for the block's second pass.
  constexpr size_t kBlock = 64;
  const auto load = [](const std::uint8_t* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
  };
  const auto store = [](std::uint8_t* at, std::uint32_t word) { std::memcpy(at, &word, sizeof word); };
  std::uint8_t* const bytes = bitmap.rgba.data();
  const size_t count = bitmap.rgba.size() / 4;
  size_t i = 0;
  // No branch inside the loops of a block, so that they run on vectors.
  for (; i + kBlock <= count; i += kBlock) {
    std::uint8_t* const block = bytes + 4 * i;
    std::uint32_t all = ~0u;
    for (size_t k = 0; k < kBlock; ++k) all &= load(block + 4 * k);
    if ((all >> 24) == 0xff) {
      for (size_t k = 0; k < kBlock; ++k) store(block + 4 * k, swapRedAndBlue(load(block + 4 * k)));
    } else {
      for (size_t k = 0; k < kBlock; ++k) store(block + 4 * k, straightPixel(load(block + 4 * k)));
    }
  }
  for (; i < count; ++i) store(bytes + 4 * i, straightPixel(load(bytes + 4 * i)));
}

// A picture of `size` points at `scale`, painted by `paint` in points. cairo paints straight
// into the bitmap's (cleared) bytes, which are then turned into RGBA: one buffer per picture.
template <class Paint>
Bitmap paintPicture(Size size, double scale, const Paint& paint) {
  if (!std::isfinite(scale) || scale <= 0) return {};
  const double width = std::ceil(size.width * scale - 1e-9);
  const double height = std::ceil(size.height * scale - 1e-9);
  if (!(width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide)) return {};
  Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
  const int stride = bitmap.width * 4;
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, bitmap.width) != stride) return {};
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(bitmap.rgba.data(), CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return {};
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  paint(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  straightenPixels(bitmap);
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

// The keyboard over the bottom of the window while its first responder edits.
void paintKeyboardOf(cairo_t* cr, const Window& window) {
  const auto responder = window.firstResponder();
  if (const auto field = std::dynamic_pointer_cast<TextField>(responder); field && field->isEditing()) {
    paintKeyboard(cr, field->keyboardType(), field->returnKeyType(), window.bounds());
  } else if (const auto text = std::dynamic_pointer_cast<TextView>(responder); text && text->isEditing()) {
    paintKeyboard(cr, text->keyboardType(), text->returnKeyType(), window.bounds());
  }
}

// The edit menu and the action sheet on top, when they belong to this window.
void paintWindowOverlays(cairo_t* cr, const Window& window) {
  const auto& menu = MenuController::shared();
  if (const auto target = menu.targetView(); menu.isMenuVisible() && target && target->window() == &window) {
    paintMenu(cr, menu, window.bounds());
  }
  const auto sheets = ActionSheet::visibleSheets();
  for (auto sheet = sheets.rbegin(); sheet != sheets.rend(); ++sheet) {
    if (const auto host = (*sheet)->host(); host && host->window() == &window) {
      paintActionSheet(cr, **sheet, window.bounds());
      break;
    }
  }
}

}  // namespace

Bitmap renderView(const View& view, double scale) {
  return paintPicture(view.bounds().size, scale, [&view](cairo_t* cr) { TreePainter(cr).paintView(view, false); });
}

Bitmap renderWindow(const Window& window) { return renderWindow(window, Screen::main().scale()); }

Bitmap renderWindow(const Window& window, double scale) {
  return paintPicture(window.bounds().size, scale, [&window](cairo_t* cr) {
    TreePainter(cr).paintView(window, false);
    paintKeyboardOf(cr, window);
    paintWindowOverlays(cr, window);
    paintStatusBar(cr, window);
    const auto alerts = AlertView::visibleAlerts();
    if (!alerts.empty() && Application::shared().keyWindow().get() == &window) {
      paintAlert(cr, *alerts.back(), window.bounds());
    }
  });
}

std::size_t countStandInImages(const Window& window) {
  std::size_t count = 0;
  paintPicture(window.bounds().size, 1, [&window, &count](cairo_t* cr) {
    TreePainter painter(cr);
    painter.paintView(window, false);
    count = painter.standInImages();
  });
  return count;
}

bool renderPng(const Window& window, std::string_view path) {
  const std::string png = ImageCodec::encodePng(renderWindow(window));
  return !png.empty() && foundation::files::writeAtomic(path, png);
}

}  // namespace ui
