/*
 * Places tags left to right and breaks the row where the next one would pass the limit. setFlags
 * creates the labels, while heightAll repeats the same arithmetic without views, so a change to
 * the gap, the line step or the wrap test must be made in both.
 */
#include "app/shell/views/FlagsView.h"

#include <array>

#include "app/shell/AppGeneral.h"
#include "app/shell/categories/View+AddLayer.h"
#include "platform/ui/label.h"

namespace {

constexpr double kFlagFontSize = 13;
constexpr std::array<const char*, 3> kFlagColors = {"ff4e6e", "ffa200", "00b0ea"};

// The 5 extra points leave room between the text and its border. Both passes measure through here,
// which keeps their wrapping equal.
double flagWidth(const std::string& flag) { return AppGeneral::getTextWidth(flag, kFlagFontSize) + 5; }

}  // namespace

void FlagsView::setFlags(const std::vector<std::string>& flags, bool canNewLine) {
  while (!subviews().empty()) {
    auto last = subviews().back();  // held: removing it drops the tree's reference
    last->removeFromSuperview();
  }
  double x = 0;
  double y = 0;
  for (size_t i = 0; i < flags.size(); ++i) {
    const double width = flagWidth(flags[i]);
    // With a limit of 100 and three tags 45 wide, the second starts at 50 and ends at 95; the
    // third would end at 145, so it moves to x 0, y 25.
    if (x + width > limitWidth_) {
      if (!canNewLine) break;
      x = 0;
      y += kLineStep;
    }
    const ui::Color color = ui::Color::hex(kFlagColors[i % kFlagColors.size()]);
    auto label = foundation::make<ui::Label>(ui::Rect{x, y, width, kTagHeight});
    label->setText(flags[i]);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::system(kFlagFontSize));
    label->setTextColor(color);
    ViewAddLayer::addborderColor(*label, color, 0.8, 5);
    addSubview(label);
    x += width + 5;
    const ui::Rect frame = this->frame();
    setFrame({frame.x(), frame.y(), frame.width(), label->frame().maxY()});
  }
}

double FlagsView::heightAll(const std::vector<std::string>& flags, double limitWidth) {
  double height = kTagHeight;
  double x = 0;
  for (const auto& flag : flags) {
    const double width = flagWidth(flag);
    if (x + width > limitWidth) {
      height += kLineStep;
      // The tag that wrapped opens the new row, so x restarts just after it, not at 0.
      x = width + 5;
    } else {
      x += width + 5;
    }
  }
  return height;
}
