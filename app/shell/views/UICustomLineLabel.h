#pragma once

#include <cstdint>
#include <optional>

#include "platform/ui/color.h"
#include "platform/ui/label.h"

// A label with a one-point line across its text: 1 (and any other non-zero type) near the top,
// 2 through the middle, 3 near the bottom, 0 none. Main thread only.
class UICustomLineLabel : public ui::Label {
  FOUNDATION_CLASS(UICustomLineLabel)

 public:
  using ui::Label::Label;

  std::int32_t lineType() const { return lineType_; }
  void setLineType(std::int32_t type) {
    lineType_ = type;
    setNeedsDisplay();
  }
  std::optional<ui::Color> lineColor() const { return lineColor_; }
  void setLineColor(std::optional<ui::Color> color) {
    lineColor_ = color;
    setNeedsDisplay();
  }

  void drawRect(ui::GraphicsContext& context, ui::Rect rect) override;

 private:
  std::int32_t lineType_ = 0;
  std::optional<ui::Color> lineColor_;
};
