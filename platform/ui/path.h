#pragma once

#include <vector>

#include "platform/ui/geometry.h"

namespace ui {

// A recorded outline: drawing commands and animation paths keep it as it was built.
class Path {
 public:
  enum class Operation { Move, Line, QuadCurve, Curve, Arc, Rectangle, Close };
  struct Element {
    Operation operation = Operation::Move;
    std::vector<Point> points;  // end point first, then control points; the centre of an arc
    Rect rect;
    double radius = 0;
    double startAngle = 0;
    double endAngle = 0;
    bool clockwise = false;
  };

  void moveTo(Point p);
  void addLineTo(Point p);
  void addQuadCurveTo(Point end, Point control);
  void addCurveTo(Point end, Point control1, Point control2);
  void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
  void addRect(const Rect& rect);
  void closeSubpath();

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // The end of the last element; the origin for an empty path.
  Point currentPoint() const { return current_; }

 private:
  std::vector<Element> elements_;
  Point current_;
  Point subpathStart_;
};

}  // namespace ui
