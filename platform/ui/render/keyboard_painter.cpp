/*
 * Draws an imitation of the system keyboard with cairo shapes and text, straight from constants
 * and the board's size. paintKeyboard() fills the board along the bottom edge of the screen, then
 * hands it to the letter layout or the number pad. Both divide the board's width into equal units
 * and its height into four rows, and both share the label and delete mark helpers. Painting order
 * matters throughout: board, key faces, then labels and marks.
 */
#include "platform/ui/render/keyboard_painter.h"

#include <string>
#include <string_view>

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/render/shapes.h"
#include "platform/ui/render/text_painter.h"
#include "platform/ui/screen.h"

namespace ui {

namespace {

constexpr Color kKeyboardColor{0.82, 0.835, 0.855, 1};
constexpr Color kKeyColor{1, 1, 1, 1};
constexpr Color kFunctionKeyColor{0.67, 0.7, 0.74, 1};
constexpr Color kKeyShadowColor{0.53, 0.54, 0.56, 1};
constexpr Color kKeyLabelColor{0, 0, 0, 1};
// Both layouts have four rows, so a row takes a quarter of the board.
constexpr double kRowPitch = Screen::kKeyboardHeight / 4;
constexpr double kKeyHeight = 42;
constexpr double kKeyGap = 6;
constexpr double kKeyRadius = 5;
constexpr double kLetterSize = 22;
constexpr double kFunctionSize = 15;
constexpr double kDigitSize = 26;

// The label centred on the key, as wide as its glyphs are (the text metrics' widths are not
// those of the keyboard's face).
void paintLabel(cairo_t* cr, std::string_view label, double size, const Rect& key) {
  const Font font = Font::system(size);
  paintText(cr, label, font, kKeyLabelColor, {key.x(), key.midY() - font.lineHeight() / 2, key.width(), font.lineHeight()});
}

// A key: its face over a shadow one point lower, its label centred.
void paintKey(cairo_t* cr, const Rect& key, std::string_view label, bool function, double size) {
  // The shadow goes first; the face then covers all of it but the strip along the bottom.
  addRoundedRect(cr, {key.x(), key.y() + 1, key.width(), key.height()}, kKeyRadius);
  setSource(cr, kKeyShadowColor);
  cairo_fill(cr);
  addRoundedRect(cr, key, kKeyRadius);
  setSource(cr, function ? kFunctionKeyColor : kKeyColor);
  cairo_fill(cr);
  paintLabel(cr, label, size, key);
}

// The delete key's mark: a tag pointing left with a cross in it.
void paintDeleteMark(cairo_t* cr, const Rect& key) {
  const double w = 22, h = 16, x = key.midX() - w / 2, y = key.midY() - h / 2;
  cairo_new_path(cr);
  // The outline starts at the tag's tip, halfway down its left side, and the slanted edges meet
  // the body 7 points further right.
  cairo_move_to(cr, x, y + h / 2);
  cairo_line_to(cr, x + 7, y);
  cairo_line_to(cr, x + w, y);
  cairo_line_to(cr, x + w, y + h);
  cairo_line_to(cr, x + 7, y + h);
  cairo_close_path(cr);
  // A new subpath in the same path, so that one stroke draws the outline and both bars of the
  // cross.
  cairo_move_to(cr, x + 10, y + 4);
  cairo_line_to(cr, x + 18, y + h - 4);
  cairo_move_to(cr, x + 18, y + 4);
  cairo_line_to(cr, x + 10, y + h - 4);
  setSource(cr, kKeyLabelColor);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

// Default leaves the switch and takes the title after it, as would a value outside the
// enumeration.
std::string_view returnTitle(ReturnKeyType type) {
  switch (type) {
    case ReturnKeyType::Go:
      return "前往";
    case ReturnKeyType::Next:
      return "下一项";
    case ReturnKeyType::Done:
      return "完成";
    case ReturnKeyType::Search:
      return "搜索";
    case ReturnKeyType::Send:
      return "发送";
    case ReturnKeyType::Default:
      break;
  }
  return "换行";
}

// Everything is measured in tenths of the board's width. On a board 320 wide a unit is 32 and a
// letter key 26, with 3 points free on either side. The second row's nine keys start at 16 and end
// at 304; the third row's seven run from 48 to 272, which leaves 48 at each end for shift and
// delete.
void paintLetterKeys(cairo_t* cr, ReturnKeyType returnKey, const Rect& board) {
  const double unit = board.width() / 10;
  // Centres a key of kKeyHeight within its row's pitch.
  const auto top = [&board](int row) { return board.y() + (kRowPitch - kKeyHeight) / 2 + row * kRowPitch; };
  const std::string_view rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const double indents[] = {0, unit / 2, unit * 1.5};
  for (int row = 0; row < 3; ++row) {
    for (size_t i = 0; i < rows[row].size(); ++i) {
      const Rect key{board.x() + indents[row] + i * unit + kKeyGap / 2, top(row), unit - kKeyGap, kKeyHeight};
      // One byte is one label here because the rows are plain ASCII.
      paintKey(cr, key, rows[row].substr(i, 1), false, kLetterSize);
    }
  }
  // With a unit of 32 this is 48 - 9 = 39: shift spans 3 to 42, and the first letter's face starts
  // at 51, a wider gap than the one between letters.
  const double side = unit * 1.5 - kKeyGap * 1.5;
  paintKey(cr, {board.x() + kKeyGap / 2, top(2), side, kKeyHeight}, "⇧", true, kLetterSize);
  const Rect erase{board.maxX() - kKeyGap / 2 - side, top(2), side, kKeyHeight};
  paintKey(cr, erase, "", true, kLetterSize);
  // Comes after paintKey(), whose face would otherwise cover the mark.
  paintDeleteMark(cr, erase);

  // The space bar takes what the other three keys leave. On a board 320 wide the small keys are 34
  // and return is 74, so they span 3 to 37, 43 to 77 and 243 to 317; space gets 83 to 237, 6
  // points from its neighbours.
  const double small = unit * 1.25 - kKeyGap;
  const double enter = unit * 2.5 - kKeyGap;
  const Rect numbers{board.x() + kKeyGap / 2, top(3), small, kKeyHeight};
  const Rect globe{numbers.maxX() + kKeyGap, top(3), small, kKeyHeight};
  const Rect enterKey{board.maxX() - kKeyGap / 2 - enter, top(3), enter, kKeyHeight};
  const Rect space{globe.maxX() + kKeyGap, top(3), enterKey.x() - kKeyGap - globe.maxX() - kKeyGap, kKeyHeight};
  paintKey(cr, numbers, "123", true, kFunctionSize);
  paintKey(cr, globe, "🌐", true, kLetterSize);
  paintKey(cr, space, "空格", false, kFunctionSize);
  paintKey(cr, enterKey, returnTitle(returnKey), true, kFunctionSize);
}

// Twelve keys edge to edge, parted by hairlines: 1 to 9, then a blank, 0 and delete.
void paintNumberPad(cairo_t* cr, const Rect& board) {
  const double width = board.width() / 3;
  for (int i = 0; i < 12; ++i) {
    const Rect cell{board.x() + (i % 3) * width, board.y() + (i / 3) * kRowPitch, width, kRowPitch};
    // Inset at the top and left only, so neighbouring keys are parted by one hairline rather than
    // two.
    const Rect key{cell.x() + kHairline, cell.y() + kHairline, cell.width() - kHairline, cell.height() - kHairline};
    const bool function = i == 9 || i == 11;
    cairo_rectangle(cr, key.x(), key.y(), key.width(), key.height());
    setSource(cr, function ? kKeyboardColor : kKeyColor);
    cairo_fill(cr);
    if (i == 11) {
      paintDeleteMark(cr, key);
    } else if (i != 9) {
      // Index 10 is the middle of the last row and shows 0; the others show their index plus one,
      // so 0 to 8 give 1 to 9.
      paintLabel(cr, std::to_string(i == 10 ? 0 : i + 1), kDigitSize, key);
    }
  }
}

}  // namespace

// The number pad has no return key, so `returnKey` counts for the letter layout only. The save and
// restore give the caller back its source colour and line width.
void paintKeyboard(cairo_t* cr, KeyboardType type, ReturnKeyType returnKey, const Rect& screen) {
  const Rect board{screen.x(), screen.maxY() - Screen::kKeyboardHeight, screen.width(), Screen::kKeyboardHeight};
  const bool digits =
      type == KeyboardType::NumberPad || type == KeyboardType::PhonePad || type == KeyboardType::DecimalPad;
  cairo_save(cr);
  cairo_rectangle(cr, board.x(), board.y(), board.width(), board.height());
  // The number pad's hairlines are the board showing between its keys.
  setSource(cr, digits ? kKeyShadowColor : kKeyboardColor);
  cairo_fill(cr);
  if (digits) {
    paintNumberPad(cr, board);
  } else {
    paintLetterKeys(cr, returnKey, board);
  }
  cairo_restore(cr);
}

}  // namespace ui
