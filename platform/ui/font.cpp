#include "platform/ui/font.h"

#include <cmath>

namespace ui {
namespace {

// ceil(numerator * size / 5) without the rounding error of the division: 6 * 14.5 / 5 is
// 17.4 exactly, but 6 * 15 / 5 must be 18 and not a hair above it.
double ceilFifths(double numerator, double size) {
  const double scaled = numerator * size;
  const double whole = std::round(scaled / 5);
  if (std::fabs(whole * 5 - scaled) < 1e-9) return whole;
  return std::ceil(scaled / 5);
}

}  // namespace

double Font::lineHeight() const { return ceilFifths(6, size); }
double Font::descent() const { return ceilFifths(1, size); }

}  // namespace ui
