#include "platform/ui/color.h"

#include <cmath>
#include <cstdio>

namespace ui {
namespace {

int digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Color Color::hex(std::string_view text, double alpha) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6) return clear();
  int value[6];
  for (size_t i = 0; i < 6; ++i) {
    value[i] = digit(text[i]);
    if (value[i] < 0) return clear();
  }
  return rgb(value[0] * 16 + value[1], value[2] * 16 + value[3], value[4] * 16 + value[5], alpha);
}

std::string Color::hexText() const {
  const auto byte = [](double component) {
    const double clamped = component < 0 ? 0 : component > 1 ? 1 : component;
    return static_cast<int>(std::lround(clamped * 255));
  };
  char text[8];
  std::snprintf(text, sizeof text, "%02x%02x%02x", byte(r), byte(g), byte(b));
  return text;
}

}  // namespace ui
