#include "platform/ui/render/alert_painter.h"

#include <algorithm>
#include <string>

#include "platform/ui/alert_view.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/render/text_painter.h"
#include "platform/ui/text_metrics.h"

namespace ui {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kAlertPadding = 16;
constexpr double kAlertTextTop = 20;
constexpr double kAlertTitleGap = 4;
constexpr double kAlertButtonHeight = 44;
constexpr double kAlertCornerRadius = 13;
constexpr double kAlertHairline = 0.5;
constexpr Color kAlertDimming{0, 0, 0, 0.4};
constexpr Color kAlertCardColor{0.97, 0.97, 0.97, 1};
constexpr Color kAlertSeparatorColor{0, 0, 0, 0.2};
constexpr Color kAlertButtonColor{0, 122 / 255.0, 1, 1};

void setSource(cairo_t* cr, Color color) { cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a); }

// Centred lines of `text` from `top`; returns the height they took.
double paintCentredText(cairo_t* cr, const std::string& text, const Font& font, Color color, const Rect& column,
                        double top) {
  if (text.empty()) return 0;
  const TextBlock block = TextMetrics::layout(text, font, {column.width(), 0});
  double y = top;
  for (const TextLine& line : block.lines) {
    paintText(cr, std::string_view(text).substr(line.byteStart, line.byteEnd - line.byteStart), font, color,
              {column.midX() - line.width / 2, y, line.width, line.height});
    y += line.height;
  }
  return block.size.height;
}

void hairline(cairo_t* cr, double x0, double y0, double x1, double y1) {
  setSource(cr, kAlertSeparatorColor);
  cairo_set_line_width(cr, kAlertHairline);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

}  // namespace

void paintAlert(cairo_t* cr, const AlertView& alert, const Rect& screen) {
  const Font titleFont = Font::boldSystem(17);
  const Font messageFont = Font::system(13);
  const double textWidth = kAlertWidth - 2 * kAlertPadding;
  const double titleHeight = TextMetrics::size(alert.title(), titleFont, {textWidth, 0}).height;
  const double messageHeight = TextMetrics::size(alert.message(), messageFont, {textWidth, 0}).height;
  const double gap = titleHeight > 0 && messageHeight > 0 ? kAlertTitleGap : 0;
  const double textHeight = kAlertTextTop + titleHeight + gap + messageHeight + kAlertTextTop;
  const int buttons = alert.numberOfButtons();
  const bool sideBySide = buttons == 2;
  const double buttonsHeight = (sideBySide ? 1 : buttons) * kAlertButtonHeight;
  const Rect card{screen.midX() - kAlertWidth / 2, screen.midY() - (textHeight + buttonsHeight) / 2, kAlertWidth,
                  textHeight + buttonsHeight};

  cairo_save(cr);
  setSource(cr, kAlertDimming);
  cairo_rectangle(cr, screen.x(), screen.y(), screen.width(), screen.height());
  cairo_fill(cr);

  constexpr double kQuarter = 1.5707963267948966;
  const double r = kAlertCornerRadius;
  cairo_new_sub_path(cr);
  cairo_arc(cr, card.maxX() - r, card.minY() + r, r, -kQuarter, 0);
  cairo_arc(cr, card.maxX() - r, card.maxY() - r, r, 0, kQuarter);
  cairo_arc(cr, card.minX() + r, card.maxY() - r, r, kQuarter, 2 * kQuarter);
  cairo_arc(cr, card.minX() + r, card.minY() + r, r, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(cr);
  setSource(cr, kAlertCardColor);
  cairo_fill(cr);

  const Rect column{card.x() + kAlertPadding, card.y(), textWidth, card.height()};
  double y = card.y() + kAlertTextTop;
  y += paintCentredText(cr, alert.title(), titleFont, Color::black(), column, y) + gap;
  paintCentredText(cr, alert.message(), messageFont, Color::black(), column, y);

  const double buttonsTop = card.y() + textHeight;
  const double buttonWidth = sideBySide ? kAlertWidth / 2 : kAlertWidth;
  if (sideBySide) hairline(cr, card.midX(), buttonsTop, card.midX(), card.maxY());
  for (int i = 0; i < buttons; ++i) {
    const Rect button{card.x() + (sideBySide ? i * buttonWidth : 0),
                      buttonsTop + (sideBySide ? 0 : i * kAlertButtonHeight), buttonWidth, kAlertButtonHeight};
    if (i == 0 || !sideBySide) hairline(cr, card.minX(), button.minY(), card.maxX(), button.minY());
    const Font font = i == alert.cancelButtonIndex() ? Font::boldSystem(17) : Font::system(17);
    const std::string title = alert.buttonTitle(i);
    const double width = std::min(TextMetrics::width(title, font), button.width() - 2 * kAlertPadding);
    paintText(cr, title, font, kAlertButtonColor,
              {button.midX() - width / 2, button.midY() - font.lineHeight() / 2, width, font.lineHeight()});
  }
  cairo_restore(cr);
}

}  // namespace ui
