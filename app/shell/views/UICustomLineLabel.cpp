#include "app/shell/views/UICustomLineLabel.h"

#include "platform/ui/graphics_context.h"
#include "platform/ui/text_metrics.h"

void UICustomLineLabel::drawRect(ui::GraphicsContext& context, ui::Rect rect) {
  ui::Label::drawRect(context, rect);
  if (lineType_ == 0) return;
  // The one-line width of the text in the label's own font.
  const double textWidth = ui::TextMetrics::size(text(), font(), {0, rect.height()}).width;
  double x = 0;
  if (textAlignment() == ui::TextAlignment::Right) x = rect.width() - textWidth;
  if (textAlignment() == ui::TextAlignment::Center) x = (rect.width() - textWidth) / 2;
  double y = 2;
  if (lineType_ == 3) y = rect.height() - 2;
  if (lineType_ == 2) y = rect.height() / 2;
  // The line takes the colour's red, green and blue at full strength.
  if (lineColor_) context.setFillColor(lineColor_->withAlpha(1));
  context.fillRect({x, y, textWidth, 1});
}
