#include "platform/ui/view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/testing/harness.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace {

using foundation::make;
using ui::Autoresizing;
using ui::Point;
using ui::Rect;
using ui::View;

TEST(View, FrameBoundsAndCentreStayInStep) {
  auto view = make<View>(Rect{10, 20, 100, 50});
  EXPECT_EQ(view->bounds(), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(view->center(), (Point{60, 45}));
  view->setCenter({100, 100});
  EXPECT_EQ(view->frame(), (Rect{50, 75, 100, 50}));
  view->setTransform(ui::AffineTransform::scale(2, 2));
  EXPECT_EQ(view->frame(), (Rect{0, 50, 200, 100})) << "the frame is the transformed bounds around the centre";
  EXPECT_EQ(view->bounds().size, (ui::Size{100, 50}));
}

TEST(View, ConvertsPointsThroughOffsetsScrollAndTransforms) {
  auto root = make<View>(Rect{0, 0, 320, 568});
  auto parent = make<View>(Rect{10, 20, 200, 200});
  auto child = make<View>(Rect{5, 5, 50, 50});
  root->addSubview(parent);
  parent->addSubview(child);
  EXPECT_EQ(child->convertPointTo({0, 0}, nullptr), (Point{15, 25}));
  EXPECT_EQ(child->convertPointTo({0, 0}, parent.get()), (Point{5, 5}));
  EXPECT_EQ(root->convertPointTo({15, 25}, child.get()), (Point{0, 0}));

  parent->setBounds({0, 100, 200, 200});  // scrolled down by 100
  EXPECT_EQ(child->convertPointTo({0, 0}, nullptr), (Point{15, -75}));

  child->setTransform(ui::AffineTransform::scale(2, 2));
  const Point corner = child->convertPointTo({0, 0}, parent.get());
  EXPECT_EQ(corner, (Point{-20, -20})) << "scaled about its centre (30, 30)";
  EXPECT_EQ(child->convertRectFrom(Rect{-20, -20, 100, 100}, parent.get()), (Rect{0, 0, 50, 50}));
}

TEST(View, AutoresizingSpreadsTheChangeOverFlexibleParts) {
  const struct {
    const char* name;
    Autoresizing mask;
    Rect expected;
  } cases[] = {
      {"fixed", Autoresizing::None, {10, 10, 80, 30}},
      {"flexible width", Autoresizing::FlexibleWidth, {10, 10, 180, 30}},
      {"pinned right", Autoresizing::FlexibleLeftMargin, {110, 10, 80, 30}},
      {"centred", Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin, {60, 10, 80, 30}},
      {"pinned bottom", Autoresizing::FlexibleTopMargin, {10, 110, 80, 30}},
      {"all", Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight, {10, 10, 180, 130}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = make<View>(Rect{0, 0, 100, 50});
    auto child = make<View>(Rect{10, 10, 80, 30});
    child->setAutoresizingMask(c.mask);
    parent->addSubview(child);
    parent->setFrame({0, 0, 200, 150});
    EXPECT_EQ(child->frame(), c.expected);
  }
}

TEST(View, HitTestSkipsHiddenTransparentInertAndDisabled) {
  auto root = make<View>(Rect{0, 0, 100, 100});
  auto under = make<View>(Rect{0, 0, 100, 100});
  auto over = make<ui::Button>(Rect{0, 0, 50, 50});
  root->addSubview(under);
  root->addSubview(over);
  EXPECT_EQ(root->hitTest({10, 10}), over);
  EXPECT_EQ(root->hitTest({60, 60}), under);
  EXPECT_EQ(root->hitTest({100, 100}), nullptr) << "outside the bounds";

  const struct {
    const char* name;
    std::function<void(ui::Button&)> change;
  } cases[] = {
      {"hidden", [](ui::Button& b) { b.setHidden(true); }},
      {"transparent", [](ui::Button& b) { b.setAlpha(0); }},
      {"no interaction", [](ui::Button& b) { b.setUserInteractionEnabled(false); }},
      {"disabled control", [](ui::Button& b) { b.setEnabled(false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto button = make<ui::Button>(Rect{0, 0, 50, 50});
    root->addSubview(button);
    c.change(*button);
    EXPECT_EQ(root->hitTest({10, 10}), over) << "the touch falls through to what lies under it";
    button->removeFromSuperview();
  }
  over->setTitle("OK");
  over->layoutIfNeeded();
  EXPECT_EQ(root->hitTest(over->titleLabel().convertPointTo({1, 1}, root.get())), over) << "its title label is inert";
}

class TreeRecorder : public View {
 public:
  std::vector<std::string> events;
  void willMoveToSuperview(View* s) override { events.push_back(s ? "willMoveToSuperview" : "willLeaveSuperview"); }
  void didMoveToSuperview() override { events.push_back("didMoveToSuperview"); }
  void willMoveToWindow(ui::Window* w) override { events.push_back(w ? "willMoveToWindow" : "willLeaveWindow"); }
  void didMoveToWindow() override { events.push_back("didMoveToWindow"); }
};

TEST(View, TreeMovesTellTheViewAndTheWindowForgetsItsFirstResponder) {
  testkit::Harness h;
  auto view = make<TreeRecorder>();
  auto field = make<ui::TextField>();
  view->addSubview(field);
  h.window().addSubview(view);
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(h.window().firstResponder(), field);
  view->removeFromSuperview();
  EXPECT_EQ(h.window().firstResponder(), nullptr);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(view->events, (std::vector<std::string>{"willMoveToSuperview", "willMoveToWindow", "didMoveToWindow",
                                                    "didMoveToSuperview", "willLeaveSuperview", "willLeaveWindow",
                                                    "didMoveToWindow", "didMoveToSuperview"}));
  EXPECT_EQ(view->superview(), nullptr);
}

TEST(View, ViewWithTagSearchesDepthFirstAndSubviewOrderCanChange) {
  auto root = make<View>();
  auto a = make<View>();
  auto b = make<View>();
  auto deep = make<View>();
  a->setTag(1);
  b->setTag(2);
  deep->setTag(2);
  a->addSubview(deep);
  root->addSubview(a);
  root->addSubview(b);
  EXPECT_EQ(root->viewWithTag(2), deep);
  EXPECT_EQ(root->viewWithTag(3), nullptr);
  root->bringSubviewToFront(a.get());
  EXPECT_EQ(root->subviews().back(), a);
  root->sendSubviewToBack(a.get());
  EXPECT_EQ(root->subviews().front(), a);
  root->addSubview(a);  // re-adding moves it to the top
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, a}));
  a->addSubview(root);  // a cycle is refused
  EXPECT_EQ(root->superview(), nullptr);
}

TEST(View, SuperviewOwnsSubviews) {
  const size_t before = View::liveCount();
  {
    auto root = make<View>();
    root->addSubview(make<View>());
    root->addSubview(make<ui::Label>());
    EXPECT_EQ(View::liveCount(), before + 3);
  }
  EXPECT_EQ(View::liveCount(), before);
}

TEST(View, LayoutPassRunsLayoutSubviewsTopDownOnMarkedViewsInWindows) {
  testkit::Harness h;
  struct Recording : View {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void layoutSubviews() override { log->push_back(name); }
  };
  std::vector<std::string> log;
  auto parent = make<Recording>();
  auto child = make<Recording>();
  parent->log = child->log = &log;
  parent->name = "parent";
  child->name = "child";
  parent->addSubview(child);
  h.window().addSubview(parent);
  h.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"parent", "child"}));
  log.clear();
  h.runUntilIdle();
  EXPECT_TRUE(log.empty()) << "nothing marked, nothing laid out";
  child->setNeedsLayout();
  h.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"child"}));
}

}  // namespace
