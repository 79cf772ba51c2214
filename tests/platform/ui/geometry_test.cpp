#include "platform/ui/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/color.h"

namespace {

using ui::AffineTransform;
using ui::Point;
using ui::Rect;

TEST(Geometry, RectEdgesContainmentAndOverlap) {
  const Rect r{10, 20, 30, 40};
  EXPECT_EQ(r.maxX(), 40);
  EXPECT_EQ(r.maxY(), 60);
  EXPECT_EQ(r.center(), (Point{25, 40}));
  EXPECT_TRUE(r.contains(Point{10, 20}));
  EXPECT_FALSE(r.contains(Point{40, 30})) << "the right edge is outside";
  EXPECT_EQ(r.intersection(Rect{30, 50, 100, 100}), (Rect{30, 50, 10, 10}));
  EXPECT_EQ(r.intersection(Rect{40, 20, 5, 5}), Rect{}) << "touching edges do not overlap";
  EXPECT_EQ(r.unionWith(Rect{0, 0, 1, 1}), (Rect{0, 0, 40, 60}));
  EXPECT_EQ(r.inset({1, 2, 3, 4}), (Rect{12, 21, 24, 36}));
  EXPECT_EQ((Rect{10, 10, -4, -6}).standardized(), (Rect{6, 4, 4, 6}));
}

TEST(Geometry, TransformsComposeAndInvert) {
  const AffineTransform t = AffineTransform::scale(2, 3).translated(5, 7);
  EXPECT_EQ(t.apply(Point{1, 1}), (Point{12, 24})) << "the move applies first, in scaled units";
  EXPECT_EQ(t.inverted().apply(Point{12, 24}), (Point{1, 1}));
  EXPECT_EQ(AffineTransform::scale(2, 3).concat(AffineTransform::translation(5, 7)).apply(Point{1, 1}), (Point{7, 10}));
  const Point turned = AffineTransform::rotation(M_PI / 2).apply(Point{1, 0});
  EXPECT_NEAR(turned.x, 0, 1e-12);
  EXPECT_NEAR(turned.y, 1, 1e-12) << "a quarter turn is clockwise on screen";
  EXPECT_EQ(AffineTransform::scale(0.5, 0.5).apply(Rect{-10, -10, 20, 20}), (Rect{-5, -5, 10, 10}));
  EXPECT_TRUE(AffineTransform::scale(0, 0).inverted().isIdentity());
}

TEST(Geometry, ColoursFromHex) {
  EXPECT_EQ(ui::Color::hex("fe4a7a"), ui::Color::rgb(0xfe, 0x4a, 0x7a));
  EXPECT_EQ(ui::Color::hex("#7ECAFC", 0.5), ui::Color::rgb(0x7e, 0xca, 0xfc, 0.5));
  EXPECT_EQ(ui::Color::hex("3c3f41").hexText(), "3c3f41");
  for (const char* bad : {"", "fff", "12345g", "1234567"}) EXPECT_EQ(ui::Color::hex(bad), ui::Color::clear()) << bad;
}

TEST(Geometry, RectanglesReadBackFromTheirText) {
  const Rect rect{20, 100.5, 80, -3};
  EXPECT_EQ(ui::rectFromString(ui::describe(rect)), rect);
  EXPECT_EQ(ui::rectFromString(" {{1,2},{3,4}}"), (Rect{1, 2, 3, 4}));
  for (const char* bad : {"", "{{1, 2}, {3}}", "{{1, 2}, {3, 4}} extra", "1, 2, 3, 4"}) {
    EXPECT_EQ(ui::rectFromString(bad), Rect{}) << bad;
  }
}

}  // namespace
