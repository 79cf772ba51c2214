#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/layer.h"
#include "platform/ui/responder.h"

namespace ui {

class GestureRecognizer;
class ViewController;
class Window;

// How a view follows its superview's size changes (the platform's mask bits).
enum class Autoresizing : unsigned {
  None = 0,
  FlexibleLeftMargin = 1u << 0,
  FlexibleWidth = 1u << 1,
  FlexibleRightMargin = 1u << 2,
  FlexibleTopMargin = 1u << 3,
  FlexibleHeight = 1u << 4,
  FlexibleBottomMargin = 1u << 5,
};
constexpr Autoresizing operator|(Autoresizing a, Autoresizing b) {
  return static_cast<Autoresizing>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(Autoresizing set, Autoresizing bit) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(bit)) != 0;
}

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };

// A rectangle of the screen in a retained tree. Nothing is drawn on a real display: the tree
// holds plain properties with exact geometry, and the layout pass (after each batch of the
// main loop) runs layoutSubviews() top-down on views marked for layout, then drawRect() into a
// recording context. Superviews own their subviews; the link back up is not owned.
// Main thread only.
class View : public Responder {
  FOUNDATION_CLASS(View)

 public:
  explicit View(Rect frame = {});
  ~View() override;

  // Geometry, in the superview's coordinates (frame, center) or the view's own (bounds).
  Rect frame() const { return layer_->frame(); }
  virtual void setFrame(Rect frame);
  Rect bounds() const { return layer_->bounds(); }
  virtual void setBounds(Rect bounds);
  Point center() const { return layer_->position(); }
  void setCenter(Point center);
  AffineTransform transform() const { return layer_->transform(); }
  void setTransform(const AffineTransform& transform);

  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  bool isHidden() const { return layer_->isHidden(); }
  void setHidden(bool hidden);
  double alpha() const { return layer_->opacity(); }
  void setAlpha(double alpha);
  std::optional<Color> backgroundColor() const { return layer_->backgroundColor(); }
  void setBackgroundColor(std::optional<Color> color);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  bool clipsToBounds() const { return layer_->masksToBounds(); }
  void setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  Autoresizing autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(Autoresizing mask) { autoresizingMask_ = mask; }
  bool autoresizesSubviews() const { return autoresizesSubviews_; }
  void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
  void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
  Layer& layer() { return *layer_; }
  const Layer& layer() const { return *layer_; }
  const std::shared_ptr<Layer>& sharedLayer() const { return layer_; }

  // The tree.
  View* superview() const { return superview_; }
  const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
  // The window at the root of this view's tree; null when the tree has none.
  Window* window() const;
  void addSubview(std::shared_ptr<View> view);
  void insertSubview(std::shared_ptr<View> view, size_t index);
  void insertSubviewBelow(std::shared_ptr<View> view, const View* sibling);
  void insertSubviewAbove(std::shared_ptr<View> view, const View* sibling);
  void bringSubviewToFront(const View* view);
  void sendSubviewToBack(const View* view);
  void removeFromSuperview();
  bool isDescendantOf(const View* view) const;
  // This view or the first of its descendants (depth-first) with the tag.
  std::shared_ptr<View> viewWithTag(int tag);

  // Tree hooks, called around every move.
  virtual void willMoveToSuperview(View* /*superview*/) {}
  virtual void didMoveToSuperview() {}
  virtual void willMoveToWindow(Window* /*window*/) {}
  virtual void didMoveToWindow() {}
  virtual void didAddSubview(View& /*subview*/) {}
  virtual void willRemoveSubview(View& /*subview*/) {}

  // Layout and drawing.
  virtual void layoutSubviews() {}
  void setNeedsLayout() { needsLayout_ = true; }
  bool needsLayout() const { return needsLayout_; }
  // Lays out this view and its subtree where marked, now.
  void layoutIfNeeded();
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  virtual void drawRect(GraphicsContext& /*context*/, Rect /*rect*/) {}
  void setNeedsDisplay() { needsDisplay_ = true; }
  // Draws now when marked; the layout pass calls it.
  void displayIfNeeded();
  // What the last drawRect() drew.
  const std::vector<DrawCommand>& drawing() const { return drawing_; }
  virtual void awakeFromNib() {}

  // Coordinates; a null view means the window's coordinates.
  Point convertPointTo(Point point, const View* view) const;
  Point convertPointFrom(Point point, const View* view) const;
  Rect convertRectTo(const Rect& rect, const View* view) const;
  Rect convertRectFrom(const Rect& rect, const View* view) const;

  // The deepest visible, interactive view under `point` (in this view's coordinates).
  virtual std::shared_ptr<View> hitTest(Point point);
  virtual bool pointInside(Point point) const;

  // Responder chain: the controller whose root view this is, else the superview.
  std::shared_ptr<Responder> nextResponder() const override;
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isFirstResponder() const override;
  // Resigns the first responder inside this subtree; true when none is left.
  bool endEditing(bool force);
  // Set by the controller whose root view this is.
  void setViewController(std::weak_ptr<ViewController> controller) { controller_ = std::move(controller); }
  std::shared_ptr<ViewController> viewController() const { return controller_.lock(); }

  void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }

  // View animation: `changes` runs at once, so the model holds the final values, as on the
  // device; the animation is logged and `done(true)` runs at now + delay + duration on the
  // clock. An animation with AnimationOptions::Repeat never ends and never calls `done`.
  static void animate(double duration, double delay, AnimationOptions options, std::function<void()> changes,
                      std::function<void(bool)> done = {});
  static void animate(double duration, std::function<void()> changes, std::function<void(bool)> done = {}) {
    animate(duration, 0, AnimationOptions::None, std::move(changes), std::move(done));
  }
  // A transition of a whole view, logged like an animation.
  static void transition(View& view, double duration, AnimationOptions options, std::function<void()> changes,
                         std::function<void(bool)> done = {});

  // Every view ever made and not yet destroyed, for leak checks in tests.
  static size_t liveCount();

 protected:
  // Tells the running animation's change step, if any, that `property` was set, so the animation
  // records it; it marks nothing for display. Setters of subclasses (labels, image views) call it.
  void noteChange(const char* property);

 private:
  void resizeSubviews(Size oldSize);
  void notifyWindowChange(Window* from, Window* to);
  Point toSuperview(Point p) const;
  Point fromSuperview(Point p) const;

  std::shared_ptr<Layer> layer_;
  View* superview_ = nullptr;  // Not owned: the superview owns this view.
  std::vector<std::shared_ptr<View>> subviews_;
  std::weak_ptr<ViewController> controller_;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  std::vector<DrawCommand> drawing_;
  std::string accessibilityIdentifier_;
  int tag_ = 0;
  bool userInteractionEnabled_ = true;
  bool autoresizesSubviews_ = true;
  bool opaque_ = true;
  bool needsLayout_ = true;
  bool needsDisplay_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  Autoresizing autoresizingMask_ = Autoresizing::None;
};

}  // namespace ui
