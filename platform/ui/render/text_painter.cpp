#include "platform/ui/render/text_painter.h"

#include <algorithm>
#include <memory>
#include <string>

#include <glib.h>
#include <pango/pangocairo.h>

#include "platform/foundation/text.h"
#include "platform/ui/text_metrics.h"

namespace ui {

namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
struct FontOptionsFree {
  void operator()(cairo_font_options_t* options) const { cairo_font_options_destroy(options); }
};

// Unhinted outlines: glyphs then scale smoothly with the picture and do not snap to the grid
// differently at each scale.
void useUnhintedOutlines(PangoContext* context) {
  std::unique_ptr<cairo_font_options_t, FontOptionsFree> options(cairo_font_options_create());
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, options.get());
}

// The thread's context for painted text, made once: a context made per text starts with
// empty font caches, and finding and measuring the font again for every label was most of
// the cost of drawing a screen. Each text sets the context's transformation from its cairo
// context before it lays out.
PangoContext* paintingContext() {
  thread_local const std::unique_ptr<PangoContext, GObjectUnref> context = [] {
    PangoContext* made = pango_font_map_create_context(pango_cairo_font_map_get_default());
    useUnhintedOutlines(made);
    return std::unique_ptr<PangoContext, GObjectUnref>(made);
  }();
  return context.get();
}

// The text with U+FE0F after each symbol the phone shows as a colour emoji by default, so that
// pango takes it from the colour emoji face too, not as a plain glyph in the text's colour.
std::string withEmojiPresentation(std::string_view text) {
  // The symbol blocks (U+2600 to U+27BF) begin E2 98 to E2 9E in UTF-8.
  bool symbols = false;
  for (std::size_t i = 0; i + 1 < text.size() && !symbols; ++i) {
    symbols = static_cast<unsigned char>(text[i]) == 0xE2 && static_cast<unsigned char>(text[i + 1]) >= 0x98 &&
              static_cast<unsigned char>(text[i + 1]) <= 0x9E;
  }
  if (!symbols) return std::string(text);
  std::string shown;
  for (const std::string& cluster : foundation::text::composedCharacters(text)) {
    shown += cluster;
    if (TextMetrics::isEmojiByDefault(cluster) && cluster.find(kEmojiPresentationSelector) == std::string::npos) {
      shown += kEmojiPresentationSelector;
    }
  }
  return shown;
}

}  // namespace

void paintText(cairo_t* cr, std::string_view text, const Font& font, Color color, const Rect& box) {
  if (text.empty() || box.width() <= 0 || box.height() <= 0 || font.size <= 0) return;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return;

  const std::string shown = withEmojiPresentation(text);
  PangoContext* context = paintingContext();
  pango_cairo_update_context(cr, context);
  std::unique_ptr<PangoLayout, GObjectUnref> layout(pango_layout_new(context));
  std::unique_ptr<PangoFontDescription, FontDescriptionFree> description(pango_font_description_new());
  pango_font_description_set_family(description.get(), kRenderFontFamily);
  pango_font_description_set_absolute_size(description.get(), font.size * PANGO_SCALE);
  pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout.get(), description.get());
  pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  pango_layout_set_text(layout.get(), shown.data(), static_cast<int>(shown.size()));

  PangoRectangle logical;
  pango_layout_get_extents(layout.get(), nullptr, &logical);
  const double width = static_cast<double>(logical.width) / PANGO_SCALE;
  const double height = static_cast<double>(logical.height) / PANGO_SCALE;
  if (width <= 0 || height <= 0) return;
  const double scale = std::min({1.0, box.width() / width, box.height() / height});

  cairo_save(cr);
  cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
  cairo_clip(cr);
  cairo_translate(cr, box.x() + (box.width() - width * scale) / 2, box.y() + (box.height() - height * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_translate(cr, -static_cast<double>(logical.x) / PANGO_SCALE, -static_cast<double>(logical.y) / PANGO_SCALE);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  pango_cairo_update_layout(cr, layout.get());
  pango_cairo_show_layout(cr, layout.get());
  cairo_restore(cr);
}

}  // namespace ui
