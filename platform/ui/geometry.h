#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

// Plain value types of the UI toolkit's geometry, in points. Origins are top-left; y grows down.
namespace ui {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double width, double height) : origin{x, y}, size{width, height} {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  double minX() const { return size.width < 0 ? origin.x + size.width : origin.x; }
  double minY() const { return size.height < 0 ? origin.y + size.height : origin.y; }
  double maxX() const { return size.width < 0 ? origin.x : origin.x + size.width; }
  double maxY() const { return size.height < 0 ? origin.y : origin.y + size.height; }
  double midX() const { return (minX() + maxX()) / 2; }
  double midY() const { return (minY() + maxY()) / 2; }
  Point center() const { return {midX(), midY()}; }
  bool isEmpty() const { return size.width == 0 || size.height == 0; }

  // Half-open, as hit tests are: the right and bottom edges are outside.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool contains(const Rect& other) const;
  bool intersects(const Rect& other) const;
  // The overlap; an empty rectangle at the origin when there is none.
  Rect intersection(const Rect& other) const;
  Rect unionWith(const Rect& other) const;
  Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  Rect insetBy(double dx, double dy) const;
  Rect inset(const EdgeInsets& insets) const;
  // The same area with a non-negative width and height.
  Rect standardized() const { return {minX(), minY(), maxX() - minX(), maxY() - minY()}; }

  bool operator==(const Rect&) const = default;
};

// An affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
  // Radians, clockwise on screen (y grows down).
  static AffineTransform rotation(double angle);

  bool isIdentity() const { return *this == AffineTransform{}; }
  // First this, then `then`.
  AffineTransform concat(const AffineTransform& then) const;
  // The platform's convention: the new step applies first, in this transform's coordinates.
  AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  AffineTransform rotated(double angle) const { return rotation(angle).concat(*this); }
  AffineTransform translated(double dx, double dy) const { return translation(dx, dy).concat(*this); }
  // Identity when the map cannot be inverted.
  AffineTransform inverted() const;
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The bounding box of the mapped corners.
  Rect apply(const Rect& r) const;

  bool operator==(const AffineTransform&) const = default;
};

std::string describe(Point p);
std::string describe(Size s);
std::string describe(const Rect& r);
// The rectangle of a text in describe()'s form "{{x, y}, {width, height}}"; the zero rectangle
// for any other text.
Rect rectFromString(std::string_view text);
std::ostream& operator<<(std::ostream& out, Point p);
std::ostream& operator<<(std::ostream& out, Size s);
std::ostream& operator<<(std::ostream& out, const Rect& r);

}  // namespace ui
