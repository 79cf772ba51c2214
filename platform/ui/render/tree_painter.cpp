#include "platform/ui/render/tree_painter.h"

#include <algorithm>
#include <string>

#include "platform/ui/bitmap.h"
#include "platform/ui/image.h"
#include "platform/ui/layer.h"
#include "platform/ui/navigation_bar.h"
#include "platform/ui/path.h"
#include "platform/ui/page_control.h"
#include "platform/ui/render/control_painter.h"
#include "platform/ui/render/image_painter.h"
#include "platform/ui/render/image_surfaces.h"
#include "platform/ui/render/presentation.h"
#include "platform/ui/render/shapes.h"
#include "platform/ui/render/text_painter.h"
#include "platform/ui/screen.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/switch.h"
#include "platform/ui/tab_bar.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/text_view.h"
#include "platform/ui/view.h"

namespace ui {

namespace {

// Where an image has no pixels to show (its file is missing): a crossed box that is plainly a
// stand-in, and stands out on grey stand-ins behind it (a bar's missing background).
constexpr Color kMissingImageColor{0.85, 0.85, 0.85, 1};
constexpr Color kMissingImageLineColor{0.6, 0.6, 0.6, 1};
constexpr double kMissingImageLineWidth = 1;
// The field's own look: text inset and the rounded border of its styles.
constexpr Color kFieldBorderColor{0.8, 0.8, 0.8, 1};
constexpr double kFieldTextInset = 7;
constexpr double kFieldCornerRadius = 5;
// Bars without a background image: the platform's light, slightly translucent chrome with a
// hairline towards the content.
constexpr Color kBarColor{0.97, 0.97, 0.97, 1};
constexpr double kTranslucentBarAlpha = 0.94;
constexpr Color kBarHairlineColor{0, 0, 0, 0.3};

}  // namespace

TreePainter::~TreePainter() {
  for (auto& [image, surface] : surfaces_) cairo_surface_destroy(surface);
}

template <class Inside>
void TreePainter::paintLayerBody(const Layer& layer, const std::optional<Color>& background, const Inside& inside) {
  const Rect bounds = layer.bounds();
  const double radius = std::clamp(layer.cornerRadius(), 0.0, std::min(bounds.width(), bounds.height()) / 2);
  if (background && background->a > 0) {
    roundedRect(bounds, radius);
    setColor(*background);
    cairo_fill(cr_);
  }
  cairo_save(cr_);
  if (layer.masksToBounds()) {
    roundedRect(bounds, radius);
    cairo_clip(cr_);
  }
  if (layer.contents()) paintImage(layer.contents(), bounds);
  inside();
  cairo_restore(cr_);
  // The border lies above the contents and the sublayers, inside the bounds.
  const double width = std::min(layer.borderWidth(), std::min(bounds.width(), bounds.height()) / 2);
  if (width > 0 && layer.borderColor().a > 0) {
    const Rect inner{bounds.x() + width / 2, bounds.y() + width / 2, bounds.width() - width, bounds.height() - width};
    roundedRect(inner, std::max(0.0, radius - width / 2));
    setColor(layer.borderColor());
    cairo_set_line_width(cr_, width);
    cairo_stroke(cr_);
  }
}

template <class Inside>
void TreePainter::paintPlaced(const Layer& layer, bool placed, const Inside& inside) {
  if (layer.isHidden()) return;
  const Presentation presentation = Presentation::of(layer);
  if (presentation.opacity <= 0) return;

  cairo_save(cr_);
  const Rect bounds = layer.bounds();
  if (placed) {
    // The bounds' centre sits on the position, transformed around it.
    cairo_translate(cr_, presentation.position.x, presentation.position.y);
    const AffineTransform& t = presentation.transform;
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &matrix);
    cairo_translate(cr_, -bounds.width() / 2, -bounds.height() / 2);
  }
  cairo_translate(cr_, -bounds.x(), -bounds.y());
  // Opacity applies to the layer and everything in it as one picture.
  const bool translucent = presentation.opacity < 1;
  if (translucent) cairo_push_group(cr_);
  paintLayerBody(layer, presentation.backgroundColor, inside);
  if (translucent) {
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, presentation.opacity);
  }
  cairo_restore(cr_);
}

void TreePainter::paintView(const View& view, bool placed) {
  const Layer& layer = view.layer();
  paintPlaced(layer, placed, [&] {
    paintBarChrome(view);
    replay(view.drawing());
    paintOwnLook(view);
    for (const auto& sublayer : layer.sublayers()) paintLayer(*sublayer);
    for (const auto& subview : view.subviews()) paintView(*subview, true);
  });
}

void TreePainter::paintLayer(const Layer& layer) {
  paintPlaced(layer, true, [&] {
    for (const auto& sublayer : layer.sublayers()) paintLayer(*sublayer);
  });
}

void TreePainter::paintBarChrome(const View& view) {
  const Rect bounds = view.bounds();
  if (const auto* bar = dynamic_cast<const NavigationBar*>(&view)) {
    if (bar->backgroundImage()) return;
    // A bar just below the status bar also lies under it.
    const double under = bar->frame().y() == Screen::kStatusBarHeight ? Screen::kStatusBarHeight : 0;
    const Color tint = bar->barTintColor().value_or(kBarColor);
    setColor(bar->isTranslucent() ? tint.withAlpha(tint.a * kTranslucentBarAlpha) : tint);
    cairo_rectangle(cr_, bounds.x(), bounds.y() - under, bounds.width(), bounds.height() + under);
    cairo_fill(cr_);
    if (!bar->shadowImage()) {
      setColor(kBarHairlineColor);
      cairo_rectangle(cr_, bounds.x(), bounds.y() + bounds.height(), bounds.width(), kHairline);
      cairo_fill(cr_);
    }
  } else if (const auto* tabs = dynamic_cast<const TabBar*>(&view)) {
    if (tabs->backgroundImage()) return;
    setColor(tabs->isTranslucent() ? kBarColor.withAlpha(kTranslucentBarAlpha) : kBarColor);
    cairo_rectangle(cr_, bounds.x(), bounds.y(), bounds.width(), bounds.height());
    cairo_fill(cr_);
    if (!tabs->shadowImage()) {
      setColor(kBarHairlineColor);
      cairo_rectangle(cr_, bounds.x(), bounds.y() - kHairline, bounds.width(), kHairline);
      cairo_fill(cr_);
    }
  }
}

void TreePainter::paintOwnLook(const View& view) {
  if (const auto* field = dynamic_cast<const TextField*>(&view)) {
    paintTextField(*field);
  } else if (const auto* textView = dynamic_cast<const TextView*>(&view)) {
    paintTextView(*textView);
  } else if (const auto* segments = dynamic_cast<const SegmentedControl*>(&view)) {
    paintSegmentedControl(cr_, *segments);
  } else if (const auto* toggle = dynamic_cast<const Switch*>(&view)) {
    paintSwitch(cr_, *toggle);
  } else if (const auto* pages = dynamic_cast<const PageControl*>(&view)) {
    paintPageControl(cr_, *pages);
  }
}

// Fields draw nothing of their own in the model; the picture shows their text (dots when
// secure) or the placeholder, one line, vertically centred.
void TreePainter::paintTextField(const TextField& field) {
  const Rect bounds = field.bounds();
  const bool bordered = field.borderStyle() != TextBorderStyle::None;
  if (bordered) {
    const Rect inner{bounds.x() + 0.5, bounds.y() + 0.5, bounds.width() - 1, bounds.height() - 1};
    roundedRect(inner, field.borderStyle() == TextBorderStyle::RoundedRect ? kFieldCornerRadius : 0);
    setColor(kFieldBorderColor);
    cairo_set_line_width(cr_, 1);
    cairo_stroke(cr_);
  }
  std::string shown = field.shownText();
  Color color = field.textColor();
  if (shown.empty()) {
    shown = field.placeholder();
    color = field.placeholderColor();
  }
  if (shown.empty()) return;
  const double inset = bordered ? kFieldTextInset : 0;
  const Font& font = field.font();
  const double width = std::min(TextMetrics::width(shown, font), bounds.width() - 2 * inset);
  const double height = std::min(font.lineHeight(), bounds.height());
  paintText(cr_, shown, font, color, {bounds.x() + inset, bounds.midY() - height / 2, width, height});
}

// Text views draw nothing of their own in the model either: the picture shows their lines (or
// the placeholder while the text is empty) inside the text container's insets, laid out as
// the caret's place is, and scrolled with the content.
void TreePainter::paintTextView(const TextView& view) {
  const bool empty = view.text().empty();
  const std::string& shown = empty ? view.placeholder() : view.text();
  if (shown.empty()) return;
  const EdgeInsets inset = view.textContainerInset();
  const double width = view.bounds().width() - inset.left - inset.right;
  if (width <= 0) return;
  const Font& font = view.font();
  const Color color = empty ? view.placeholderColor() : view.textColor();
  double y = inset.top;
  for (const TextLine& line : TextMetrics::layout(shown, font, {width, 0}).lines) {
    paintText(cr_, std::string_view(shown).substr(line.byteStart, line.byteEnd - line.byteStart), font, color,
              {inset.left, y, std::min(line.width, width), line.height});
    y += line.height;
  }
}

void TreePainter::replay(const std::vector<DrawCommand>& commands) {
  for (const DrawCommand& command : commands) {
    const Rect& r = command.rect;
    switch (command.kind) {
      case DrawCommand::Kind::FillRect:
        setColor(command.color);
        cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
        cairo_fill(cr_);
        break;
      case DrawCommand::Kind::StrokeRect:
        setColor(command.color);
        cairo_set_line_width(cr_, command.lineWidth);
        cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
        cairo_stroke(cr_);
        break;
      case DrawCommand::Kind::ClearRect:
        cairo_save(cr_);
        cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
        cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
        cairo_fill(cr_);
        cairo_restore(cr_);
        break;
      case DrawCommand::Kind::FillPath:
        setColor(command.color);
        addPath(command.path);
        cairo_fill(cr_);
        break;
      case DrawCommand::Kind::StrokePath:
        setColor(command.color);
        cairo_set_line_width(cr_, command.lineWidth);
        addPath(command.path);
        cairo_stroke(cr_);
        break;
      case DrawCommand::Kind::Image:
        paintImage(command.image, r);
        break;
      case DrawCommand::Kind::Text:
        paintText(cr_, command.text, command.font, command.color, r);
        break;
    }
  }
}

void TreePainter::paintImage(const std::shared_ptr<Image>& image, const Rect& rect) {
  if (!image || rect.width() <= 0 || rect.height() <= 0) return;
  const Size size = image->size();
  cairo_save(cr_);
  cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
  cairo_clip(cr_);
  if (!image->drawing().empty() && !image->isStretchable() && size.width > 0 && size.height > 0) {
    // Made by drawing: draw it again, sharp at any scale (a stretchable one stretches its pixels).
    cairo_translate(cr_, rect.x(), rect.y());
    cairo_scale(cr_, rect.width() / size.width, rect.height() / size.height);
    replay(image->drawing());
  } else if (cairo_surface_t* surface = surfaceOf(*image)) {
    paintImagePixels(cr_, surface, *image, rect);
  } else {
    ++standInImages_;
    setColor(kMissingImageColor);
    cairo_paint(cr_);
    const double w = kMissingImageLineWidth;
    const Rect edge{rect.x() + w / 2, rect.y() + w / 2, rect.width() - w, rect.height() - w};
    cairo_rectangle(cr_, edge.x(), edge.y(), edge.width(), edge.height());
    cairo_move_to(cr_, edge.x(), edge.y());
    cairo_line_to(cr_, edge.x() + edge.width(), edge.y() + edge.height());
    cairo_move_to(cr_, edge.x() + edge.width(), edge.y());
    cairo_line_to(cr_, edge.x(), edge.y() + edge.height());
    setColor(kMissingImageLineColor);
    cairo_set_line_width(cr_, w);
    cairo_stroke(cr_);
  }
  cairo_restore(cr_);
}

cairo_surface_t* TreePainter::surfaceOf(const Image& image) {
  if (const auto found = surfaces_.find(&image); found != surfaces_.end()) return found->second;
  cairo_surface_t* surface = imageSurface(image.pixels());
  surfaces_.emplace(&image, surface);
  return surface;
}

void TreePainter::addPath(const Path& path) {
  cairo_new_path(cr_);
  for (const Path::Element& element : path.elements()) {
    const auto& p = element.points;
    switch (element.operation) {
      case Path::Operation::Move:
        if (!p.empty()) cairo_move_to(cr_, p[0].x, p[0].y);
        break;
      case Path::Operation::Line:
        if (!p.empty()) cairo_line_to(cr_, p[0].x, p[0].y);
        break;
      case Path::Operation::QuadCurve:
        if (p.size() >= 2) {
          double x0 = p[0].x, y0 = p[0].y;
          if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x0, &y0);
          // The quadratic as the cubic with the same shape.
          cairo_curve_to(cr_, x0 + 2.0 / 3 * (p[1].x - x0), y0 + 2.0 / 3 * (p[1].y - y0),
                         p[0].x + 2.0 / 3 * (p[1].x - p[0].x), p[0].y + 2.0 / 3 * (p[1].y - p[0].y), p[0].x, p[0].y);
        }
        break;
      case Path::Operation::Curve:
        if (p.size() >= 3) cairo_curve_to(cr_, p[1].x, p[1].y, p[2].x, p[2].y, p[0].x, p[0].y);
        break;
      case Path::Operation::Arc:
        if (!p.empty()) {
          // Clockwise as seen on the screen, where y grows downwards.
          if (element.clockwise) {
            cairo_arc(cr_, p[0].x, p[0].y, element.radius, element.startAngle, element.endAngle);
          } else {
            cairo_arc_negative(cr_, p[0].x, p[0].y, element.radius, element.startAngle, element.endAngle);
          }
        }
        break;
      case Path::Operation::Rectangle:
        cairo_rectangle(cr_, element.rect.x(), element.rect.y(), element.rect.width(), element.rect.height());
        break;
      case Path::Operation::Close:
        cairo_close_path(cr_);
        break;
    }
  }
}

void TreePainter::roundedRect(const Rect& rect, double radius) { addRoundedRect(cr_, rect, radius); }

void TreePainter::setColor(Color color) { setSource(cr_, color); }

}  // namespace ui
