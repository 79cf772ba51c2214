#include "platform/ui/path.h"

#include <cmath>

namespace ui {
namespace {

Path::Element element(Path::Operation operation, std::vector<Point> points) {
  Path::Element made;
  made.operation = operation;
  made.points = std::move(points);
  return made;
}

}  // namespace

void Path::moveTo(Point p) {
  elements_.push_back(element(Operation::Move, {p}));
  current_ = subpathStart_ = p;
}

void Path::addLineTo(Point p) {
  elements_.push_back(element(Operation::Line, {p}));
  current_ = p;
}

void Path::addQuadCurveTo(Point end, Point control) {
  elements_.push_back(element(Operation::QuadCurve, {end, control}));
  current_ = end;
}

void Path::addCurveTo(Point end, Point control1, Point control2) {
  elements_.push_back(element(Operation::Curve, {end, control1, control2}));
  current_ = end;
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  Element arc = element(Operation::Arc, {center});
  arc.radius = radius;
  arc.startAngle = startAngle;
  arc.endAngle = endAngle;
  arc.clockwise = clockwise;
  elements_.push_back(arc);
  current_ = {center.x + radius * std::cos(endAngle), center.y + radius * std::sin(endAngle)};
}

void Path::addRect(const Rect& rect) {
  Element added = element(Operation::Rectangle, {rect.origin});
  added.rect = rect;
  elements_.push_back(added);
  current_ = subpathStart_ = rect.origin;
}

void Path::closeSubpath() {
  elements_.push_back(element(Operation::Close, {subpathStart_}));
  current_ = subpathStart_;
}

}  // namespace ui
