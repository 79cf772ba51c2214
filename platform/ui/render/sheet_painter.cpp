/*
 * Paints the two overlays a window can carry, the action sheet and the edit menu, from their
 * models' current state. Both measure their text before drawing anything, because the sizes decide
 * where the cards and the bubble go. The sheet is stacked upwards from the screen's bottom edge,
 * and the menu is placed around the rectangle it points at. Each saves and restores the cairo
 * state around its drawing.
 */
#include "platform/ui/render/sheet_painter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/action_sheet.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/render/shapes.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_metrics.h"
#include "platform/ui/view.h"

namespace ui {

namespace {

constexpr double kSheetMargin = 10;
constexpr double kSheetGap = 8;
constexpr double kSheetRowHeight = 57;
constexpr double kSheetTitlePadding = 14;
constexpr double kSheetButtonFontSize = 20;
constexpr double kSheetTitleFontSize = 13;
constexpr Color kSheetTitleColor{0.56, 0.56, 0.58, 1};
constexpr Color kSheetDestructiveColor{1, 59 / 255.0, 48 / 255.0, 1};

constexpr double kMenuHeight = 36;
constexpr double kMenuArrow = 8;
constexpr double kMenuItemPadding = 12;
constexpr double kMenuCornerRadius = 8;
constexpr double kMenuFontSize = 14;
constexpr double kMenuScreenMargin = 4;
constexpr Color kMenuColor{0.1, 0.1, 0.1, 0.92};
constexpr Color kMenuSeparatorColor{1, 1, 1, 0.3};

void fillRounded(cairo_t* cr, const Rect& rect, double radius, Color color) {
  addRoundedRect(cr, rect, radius);
  setSource(cr, color);
  cairo_fill(cr);
}

void separator(cairo_t* cr, const Rect& line, Color color) {
  cairo_rectangle(cr, line.x(), line.y(), line.width(), line.height());
  setSource(cr, color);
  cairo_fill(cr);
}

}  // namespace

void paintActionSheet(cairo_t* cr, const ActionSheet& sheet, const Rect& screen) {
  cairo_save(cr);
  cairo_rectangle(cr, screen.x(), screen.y(), screen.width(), screen.height());
  setSource(cr, kDimmingColor);
  cairo_fill(cr);

  const double width = screen.width() - 2 * kSheetMargin;
  const double left = screen.x() + kSheetMargin;
  // The lower edge of the next card, moved up as cards are placed. On a screen 568 high it starts
  // at 558; the cancel card takes 501 to 558, and the main card then ends at 493.
  double bottom = screen.maxY() - kSheetMargin;
  const int cancel = sheet.cancelButtonIndex();
  const Font buttonFont = Font::system(kSheetButtonFontSize);
  // A negative index means no cancel button, and the main card then sits right on the margin.
  if (cancel >= 0) {
    const Rect card{left, bottom - kSheetRowHeight, width, kSheetRowHeight};
    fillRounded(cr, card, kCardCornerRadius, kCardColor);
    paintCentredLine(cr, sheet.buttonTitle(cancel), Font::boldSystem(kSheetButtonFontSize), kSystemBlue,
                     card);
    bottom = card.y() - kSheetGap;
  }

  // Holds the buttons' original indices, since titles and the destructive button are looked up by
  // those and not by row.
  std::vector<int> rows;
  for (int i = 0; i < sheet.numberOfButtons(); ++i) {
    if (i != cancel) rows.push_back(i);
  }
  const Font titleFont = Font::system(kSheetTitleFontSize);
  const double textWidth = width - 2 * kSheetTitlePadding;
  const double titleText = TextMetrics::size(sheet.title(), titleFont, {textWidth, 0}).height;
  // Without a title its padding goes too, so the first button starts at the card's top.
  const double titleHeight = sheet.title().empty() ? 0 : titleText + 2 * kSheetTitlePadding;
  // Needed before painting, as the card grows upwards. Three buttons under a title 16 high give 16
  // + 28 + 3 * 57 = 215.
  const double cardHeight = titleHeight + static_cast<double>(rows.size()) * kSheetRowHeight;
  // With neither a title nor other buttons there is no card at all.
  if (cardHeight > 0) {
    const Rect card{left, bottom - cardHeight, width, cardHeight};
    fillRounded(cr, card, kCardCornerRadius, kCardColor);
    const Rect column{card.x() + kSheetTitlePadding, card.y(), textWidth, card.height()};
    paintCentredLines(cr, sheet.title(), titleFont, kSheetTitleColor, column, card.y() + kSheetTitlePadding);
    double y = card.y() + titleHeight;
    for (size_t row = 0; row < rows.size(); ++row, y += kSheetRowHeight) {
      // The line lies on a row's top edge; the first row has one only when a title stands above
      // it.
      if (row > 0 || titleHeight > 0) separator(cr, {card.x(), y, card.width(), kHairline}, kSeparatorColor);
      const int index = rows[row];
      const Color color = index == sheet.destructiveButtonIndex() ? kSheetDestructiveColor : kSystemBlue;
      paintCentredLine(cr, sheet.buttonTitle(index), buttonFont, color,
                       {card.x() + kSheetTitlePadding, y, textWidth, kSheetRowHeight});
    }
  }
  cairo_restore(cr);
}

void paintMenu(cairo_t* cr, const MenuController& menu, const Rect& screen) {
  const auto target = menu.targetView();
  const auto& items = menu.menuItems();
  // Without items `natural` below would be zero and the scale a division by zero.
  if (!target || items.empty()) return;
  const Rect pointed = target->convertRectTo(menu.targetRect(), nullptr);
  const Font font = Font::system(kMenuFontSize);
  // Items as wide as their titles, all narrowed alike when the bubble would leave the screen.
  std::vector<double> widths;
  double natural = 0;
  for (const MenuItem& item : items) {
    widths.push_back(TextMetrics::width(item.title, font) + 2 * kMenuItemPadding);
    natural += widths.back();
  }
  const double width = std::min(natural, screen.width() - 2 * kMenuScreenMargin);
  // 1 while the items fit. Items of 400 in all on a screen 320 wide are held to 312, a scale of
  // 0.78, so one of 100 gets 78.
  const double scale = width / natural;
  // Centred on the target, then pushed inside the margins. The width was capped first so that the
  // lower bound doesn't exceed the upper, as std::clamp requires.
  const double x = std::clamp(pointed.midX() - width / 2, screen.x() + kMenuScreenMargin,
                              screen.maxX() - kMenuScreenMargin - width);
  // The status bar doesn't count as room. The bubble and its arrow need 36 + 8 = 44 points above
  // the target, or else they go below it.
  const double roomAbove = pointed.minY() - screen.y() - Screen::kStatusBarHeight;
  const bool above = roomAbove >= kMenuHeight + kMenuArrow;
  const double y = above ? pointed.minY() - kMenuArrow - kMenuHeight : pointed.maxY() + kMenuArrow;
  const Rect bubble{x, y, width, kMenuHeight};

  cairo_save(cr);
  fillRounded(cr, bubble, kMenuCornerRadius, kMenuColor);
  // Held 16 points in from the bubble's ends, so the arrow's base, 8 to either side, keeps off the
  // rounded corners even when the bubble was pushed sideways.
  const double tip = std::clamp(pointed.midX(), bubble.x() + kMenuCornerRadius + kMenuArrow,
                                bubble.maxX() - kMenuCornerRadius - kMenuArrow);
  cairo_new_path(cr);
  // The arrow's base lies on the bubble's edge and its tip touches the target's. The two shapes
  // meet without overlapping, which matters because the colour is translucent and would show
  // darker where painted twice.
  cairo_move_to(cr, tip - kMenuArrow, above ? bubble.maxY() : bubble.minY());
  cairo_line_to(cr, tip, above ? bubble.maxY() + kMenuArrow : bubble.minY() - kMenuArrow);
  cairo_line_to(cr, tip + kMenuArrow, above ? bubble.maxY() : bubble.minY());
  cairo_close_path(cr);
  setSource(cr, kMenuColor);
  cairo_fill(cr);
  double left = bubble.x();
  for (size_t i = 0; i < items.size(); ++i) {
    // The same scale as the bubble's width, so the items fill it exactly; paintCentredLine() keeps
    // a title within its narrowed item.
    const double itemWidth = widths[i] * scale;
    if (i > 0) separator(cr, {left, bubble.y(), kHairline, bubble.height()}, kMenuSeparatorColor);
    paintCentredLine(cr, items[i].title, font, Color::white(), {left, bubble.y(), itemWidth, bubble.height()});
    left += itemWidth;
  }
  cairo_restore(cr);
}

}  // namespace ui
