#pragma once

#include <string>
#include <string_view>

namespace ui {

// An sRGB colour with alpha, each component in 0...1.
struct Color {
  double r = 0, g = 0, b = 0, a = 1;

  // Six hexadecimal digits "rrggbb" (a leading "#" is allowed), either case. Any other text
  // gives clear, so a typo shows as nothing rather than as a wrong colour.
  static Color hex(std::string_view rrggbb, double alpha = 1);
  static Color rgb(int red, int green, int blue, double alpha = 1) {
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
  }
  static Color white(double gray, double alpha) { return {gray, gray, gray, alpha}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color black() { return {0, 0, 0, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }
  static Color red() { return {1, 0, 0, 1}; }
  static Color green() { return {0, 1, 0, 1}; }
  static Color blue() { return {0, 0, 1, 1}; }
  static Color darkGray() { return white(1.0 / 3, 1); }
  static Color lightGray() { return white(2.0 / 3, 1); }
  static Color gray() { return white(0.5, 1); }

  Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
  // "rrggbb" of the colour components, lower case; alpha is not part of it.
  std::string hexText() const;

  bool operator==(const Color&) const = default;
};

}  // namespace ui
