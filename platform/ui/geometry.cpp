#include "platform/ui/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/foundation/format.h"

namespace ui {

bool Rect::contains(const Rect& other) const {
  return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool Rect::intersects(const Rect& other) const {
  return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
}

Rect Rect::intersection(const Rect& other) const {
  if (!intersects(other)) return {};
  const double left = std::max(minX(), other.minX());
  const double top = std::max(minY(), other.minY());
  return {left, top, std::min(maxX(), other.maxX()) - left, std::min(maxY(), other.maxY()) - top};
}

Rect Rect::unionWith(const Rect& other) const {
  const double left = std::min(minX(), other.minX());
  const double top = std::min(minY(), other.minY());
  return {left, top, std::max(maxX(), other.maxX()) - left, std::max(maxY(), other.maxY()) - top};
}

Rect Rect::insetBy(double dx, double dy) const {
  const Rect r = standardized();
  return {r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy};
}

Rect Rect::inset(const EdgeInsets& insets) const {
  return {origin.x + insets.left, origin.y + insets.top, size.width - insets.left - insets.right,
          size.height - insets.top - insets.bottom};
}

AffineTransform AffineTransform::rotation(double angle) {
  const double cosine = std::cos(angle);
  const double sine = std::sin(angle);
  return {cosine, sine, -sine, cosine, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& t) const {
  return {a * t.a + b * t.c,          a * t.b + b * t.d,          c * t.a + d * t.c,
          c * t.b + d * t.d,          tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

AffineTransform AffineTransform::inverted() const {
  const double determinant = a * d - b * c;
  if (determinant == 0) return {};
  return {d / determinant,
          -b / determinant,
          -c / determinant,
          a / determinant,
          (c * ty - d * tx) / determinant,
          (b * tx - a * ty) / determinant};
}

Rect AffineTransform::apply(const Rect& r) const {
  const Point corners[] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                           apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
  double left = corners[0].x, right = corners[0].x, top = corners[0].y, bottom = corners[0].y;
  for (const Point& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

std::string describe(Point p) { return foundation::format("{%g, %g}", p.x, p.y); }
std::string describe(Size s) { return foundation::format("{%g, %g}", s.width, s.height); }
std::string describe(const Rect& r) { return "{" + describe(r.origin) + ", " + describe(r.size) + "}"; }
Rect rectFromString(std::string_view text) {
  // Exactly "{{x, y}, {w, h}}" with blanks allowed between the parts.
  const std::string whole(text);
  double x = 0, y = 0, width = 0, height = 0;
  int consumed = 0;
  const int read = std::sscanf(whole.c_str(), " { { %lf , %lf } , { %lf , %lf } }%n", &x, &y, &width, &height, &consumed);
  if (read != 4 || static_cast<size_t>(consumed) != whole.size()) return {};
  return {x, y, width, height};
}

std::ostream& operator<<(std::ostream& out, Point p) { return out << describe(p); }
std::ostream& operator<<(std::ostream& out, Size s) { return out << describe(s); }
std::ostream& operator<<(std::ostream& out, const Rect& r) { return out << describe(r); }

}  // namespace ui
