#include "platform/ui/render/alert_painter.h"

#include "platform/ui/alert_view.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/render/shapes.h"
#include "platform/ui/text_metrics.h"

namespace ui {

namespace {

constexpr double kAlertWidth = 270;
constexpr double kAlertPadding = 16;
constexpr double kAlertTextTop = 20;
constexpr double kAlertTitleGap = 4;
constexpr double kAlertButtonHeight = 44;

void hairline(cairo_t* cr, double x0, double y0, double x1, double y1) {
  setSource(cr, kSeparatorColor);
  cairo_set_line_width(cr, kHairline);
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
  setSource(cr, kDimmingColor);
  cairo_rectangle(cr, screen.x(), screen.y(), screen.width(), screen.height());
  cairo_fill(cr);

  addRoundedRect(cr, card, kCardCornerRadius);
  setSource(cr, kCardColor);
  cairo_fill(cr);

  const Rect column{card.x() + kAlertPadding, card.y(), textWidth, card.height()};
  double y = card.y() + kAlertTextTop;
  y += paintCentredLines(cr, alert.title(), titleFont, Color::black(), column, y) + gap;
  paintCentredLines(cr, alert.message(), messageFont, Color::black(), column, y);

  const double buttonsTop = card.y() + textHeight;
  const double buttonWidth = sideBySide ? kAlertWidth / 2 : kAlertWidth;
  if (sideBySide) hairline(cr, card.midX(), buttonsTop, card.midX(), card.maxY());
  for (int i = 0; i < buttons; ++i) {
    const Rect button{card.x() + (sideBySide ? i * buttonWidth : 0),
                      buttonsTop + (sideBySide ? 0 : i * kAlertButtonHeight), buttonWidth, kAlertButtonHeight};
    if (i == 0 || !sideBySide) hairline(cr, card.minX(), button.minY(), card.maxX(), button.minY());
    const Font font = i == alert.cancelButtonIndex() ? Font::boldSystem(17) : Font::system(17);
    paintCentredLine(cr, alert.buttonTitle(i), font, kSystemBlue,
                     {button.x() + kAlertPadding, button.y(), button.width() - 2 * kAlertPadding, button.height()});
  }
  cairo_restore(cr);
}

}  // namespace ui
