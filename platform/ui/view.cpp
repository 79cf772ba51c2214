/*
 * Keeps a tree of rectangles whose geometry lives in layers, and answers layout, drawing,
 * hit-testing, coordinate and focus requests on it. The setters here write to the layer, then call
 * noteChange() so that a running animation step can record them. A size change marks the view for
 * layout and display and cascades down through the autoresizing masks. A move between superviews
 * runs in two halves: "will" hooks while the old links still stand, "did" hooks once the new ones
 * are in place. Points travel between views by way of the tree's root, which is also where the
 * window is looked up.
 */
#include "platform/ui/view.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/base/run_loop.h"
#include "platform/ui/animation_log.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace ui {
namespace {

std::atomic<size_t> liveViews{0};

// Spreads a size change over the flexible parts of one axis, in proportion to their sizes
// (equally when they are all zero), as the platform does.
void resizeAxis(double& origin, double& extent, double parentOld, double parentNew, bool flexibleStart,
                bool flexibleExtent, bool flexibleEnd) {
  // Example: a parent growing from 100 to 140 holds a child at 20 with extent 60, so 20 is left at
  // the end. With extent and end flexible, the parts are 0, 60 and 20; the extent takes 40 * 60 /
  // 80 = 30 and becomes 90, and the end becomes 30.
  const double delta = parentNew - parentOld;
  if (delta == 0 || !(flexibleStart || flexibleExtent || flexibleEnd)) return;
  const double start = origin;
  const double end = parentOld - origin - extent;
  const double parts[3] = {flexibleStart ? start : 0, flexibleExtent ? extent : 0, flexibleEnd ? end : 0};
  const int flexibleCount = int(flexibleStart) + int(flexibleExtent) + int(flexibleEnd);
  const double total = parts[0] + parts[1] + parts[2];
  const auto share = [&](int k, bool flexible) {
    if (!flexible) return 0.0;
    // A child reaching past its parent has a negative end part, so the total can also fall below
    // zero; the equal split covers that case too.
    return total > 0 ? delta * parts[k] / total : delta / flexibleCount;
  };
  // The end margin's share is not written anywhere: it is what remains once origin and extent have
  // taken theirs.
  origin += share(0, flexibleStart);
  extent += share(1, flexibleExtent);
}

}  // namespace

View::View(Rect frame) : layer_(foundation::make<Layer>()) {
  ++liveViews;
  // The layer points back at this view by raw pointer, so the destructor has to clear it.
  layer_->setOwningView(this);
  layer_->setFrame(frame);
}

View::~View() {
  --liveViews;
  // Layer, subviews and recognizers are shared objects that others may still hold; their raw links
  // to this view would dangle if they outlived it.
  layer_->setOwningView(nullptr);
  for (auto& subview : subviews_) subview->superview_ = nullptr;
  for (auto& recognizer : gestureRecognizers_) recognizer->setView(nullptr);
}

size_t View::liveCount() { return liveViews; }

void View::noteChange(const char* property) { AnimationLog::noteChange(*this, property); }

// Under a transform the frame's size is not applied: the view just moves so that its centre
// matches the centre of the given frame.
void View::setFrame(Rect frame) {
  const Size oldSize = bounds().size;
  if (transform().isIdentity()) {
    layer_->setFrame(frame);
  } else {
    layer_->setPosition(frame.standardized().center());
  }
  noteChange("frame");
  // Comparing bounds rather than frames means that a plain move costs no layout, redraw or
  // resizing of subviews.
  if (bounds().size != oldSize) {
    needsLayout_ = true;
    needsDisplay_ = true;
    resizeSubviews(oldSize);
  }
}

void View::setBounds(Rect bounds) {
  const Rect old = this->bounds();
  if (bounds == old) return;
  layer_->setBounds(bounds);
  noteChange("bounds");
  // A change of origin alone, as in scrolling, asks for layout but neither redraws nor resizes the
  // subviews.
  needsLayout_ = true;
  if (bounds.size != old.size) {
    needsDisplay_ = true;
    resizeSubviews(old.size);
  }
}

void View::setCenter(Point center) {
  layer_->setPosition(center);
  noteChange("center");
}

void View::setTransform(const AffineTransform& transform) {
  layer_->setTransform(transform);
  noteChange("transform");
}

void View::setHidden(bool hidden) {
  layer_->setHidden(hidden);
  noteChange("hidden");
}

void View::setAlpha(double alpha) {
  // Values outside the range are pulled to its nearest end, so 1.5 is stored as 1.
  layer_->setOpacity(std::clamp(alpha, 0.0, 1.0));
  noteChange("alpha");
}

void View::setBackgroundColor(std::optional<Color> color) {
  layer_->setBackgroundColor(color);
  noteChange("backgroundColor");
}

// Must run after the new bounds are in the layer, since it reads the new size from there and gets
// just the old one from the caller.
void View::resizeSubviews(Size oldSize) {
  if (!autoresizesSubviews_) return;
  const Size newSize = bounds().size;
  for (const auto& subview : subviews_) {
    const Autoresizing mask = subview->autoresizingMask_;
    if (mask == Autoresizing::None) continue;
    Rect frame = subview->frame();
    resizeAxis(frame.origin.x, frame.size.width, oldSize.width, newSize.width,
               has(mask, Autoresizing::FlexibleLeftMargin), has(mask, Autoresizing::FlexibleWidth),
               has(mask, Autoresizing::FlexibleRightMargin));
    resizeAxis(frame.origin.y, frame.size.height, oldSize.height, newSize.height,
               has(mask, Autoresizing::FlexibleTopMargin), has(mask, Autoresizing::FlexibleHeight),
               has(mask, Autoresizing::FlexibleBottomMargin));
    // Going through the virtual setFrame() lets a subview whose own size changed resize its
    // subviews in turn, which carries the change down the tree.
    subview->setFrame(frame);
  }
}

Window* View::window() const {
  const View* root = this;
  while (root->superview_) root = root->superview_;
  // The cast gives null when the root is a plain view. A window at the root is its own window().
  return dynamic_cast<Window*>(const_cast<View*>(root));
}

// A view counts as its own descendant, which insertSubview() relies on to refuse adding a view to
// itself.
bool View::isDescendantOf(const View* view) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

void View::addSubview(std::shared_ptr<View> view) { insertSubview(std::move(view), subviews_.size()); }

void View::insertSubview(std::shared_ptr<View> view, size_t index) {
  // Refusing this view and its ancestors keeps the tree free of cycles, which the loops up the
  // superview links need in order to end.
  if (!view || isDescendantOf(view.get())) return;
  // Reordering within the same superview calls no hooks and marks no layout.
  if (view->superview_ == this) {
    auto at = std::find(subviews_.begin(), subviews_.end(), view);
    const size_t from = static_cast<size_t>(at - subviews_.begin());
    subviews_.erase(at);
    // The index counts positions before the removal. With children A, B, C, inserting A at 2 first
    // leaves B, C and then uses index 1, giving B, A, C: A still lands just before C.
    if (index > from) --index;
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
    return;
  }
  // Both windows are read before any link changes, as the old one can't be found from the view
  // afterwards.
  Window* oldWindow = view->window();
  Window* newWindow = window();
  view->willMoveToSuperview(this);
  if (oldWindow != newWindow) view->notifyWindowChange(oldWindow, newWindow);  // the "will" half
  if (View* old = view->superview_) {
    old->willRemoveSubview(*view);
    // The by-value `view` parameter keeps the view alive when this drops the old superview's
    // reference.
    std::erase(old->subviews_, view);
  }
  view->superview_ = this;
  // An index past the end is clamped, so it appends.
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())), view);
  if (oldWindow != newWindow) {
    // The "did" half: a superview hears it before its subviews, and window() already gives the new
    // answer inside the hook.
    std::vector<View*> stack{view.get()};
    while (!stack.empty()) {
      View* v = stack.back();
      stack.pop_back();
      v->didMoveToWindow();
      for (auto& child : v->subviews_) stack.push_back(child.get());
    }
  }
  view->needsLayout_ = true;
  view->didMoveToSuperview();
  didAddSubview(*view);
}

void View::insertSubviewBelow(std::shared_ptr<View> view, const View* sibling) {
  auto at = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
  // An unknown sibling puts the view in front. The index is taken while `view` may still be among
  // the children, which insertSubview() corrects for.
  insertSubview(std::move(view), at == subviews_.end() ? subviews_.size() : static_cast<size_t>(at - subviews_.begin()));
}

void View::insertSubviewAbove(std::shared_ptr<View> view, const View* sibling) {
  auto at = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == sibling; });
  // One past the sibling: with A, B, C, putting A above B passes index 2, which becomes 1 after
  // the removal and gives B, A, C.
  insertSubview(std::move(view),
                at == subviews_.end() ? subviews_.size() : static_cast<size_t>(at - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(const View* view) {
  auto at = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  if (at == subviews_.end()) return;
  // Later in the list is nearer the front. Rotating keeps the others in order: bringing B forward
  // in A, B, C, D gives A, C, D, B.
  std::rotate(at, at + 1, subviews_.end());
}

void View::sendSubviewToBack(const View* view) {
  auto at = std::find_if(subviews_.begin(), subviews_.end(), [&](const auto& v) { return v.get() == view; });
  if (at == subviews_.end()) return;
  // The mirror case: sending C back in A, B, C, D gives C, A, B, D.
  std::rotate(subviews_.begin(), at, at + 1);
}

void View::removeFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  // The superview's list may hold the last reference, and the erase below would then destroy this
  // view in the middle of the method.
  auto keepAlive = self<View>();
  Window* oldWindow = window();
  parent->willRemoveSubview(*this);
  willMoveToSuperview(nullptr);
  if (oldWindow) notifyWindowChange(oldWindow, nullptr);
  // Searched by pointer after the hooks have run, so no position found earlier can have gone
  // stale.
  std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
  superview_ = nullptr;
  if (oldWindow) {
    std::vector<View*> stack{this};
    while (!stack.empty()) {
      View* v = stack.back();
      stack.pop_back();
      v->didMoveToWindow();
      for (auto& child : v->subviews_) stack.push_back(child.get());
    }
  }
  didMoveToSuperview();
}

// The "will" half of a window change: every view of the subtree hears willMoveToWindow, and a
// first responder leaving its window stops being one.
void View::notifyWindowChange(Window* from, Window* to) {
  // Done before the hooks and while the subtree is still linked to the old window, so that the
  // responder can be found inside it.
  if (from) from->forgetFirstResponderIn(*this);
  std::vector<View*> stack{this};
  while (!stack.empty()) {
    View* v = stack.back();
    stack.pop_back();
    v->willMoveToWindow(to);
    for (auto& child : v->subviews_) stack.push_back(child.get());
  }
}

std::shared_ptr<View> View::viewWithTag(int tag) {
  // Tags start at 0, so looking for 0 from an untagged view returns that view itself.
  if (tag_ == tag) return self<View>();
  for (const auto& subview : subviews_) {
    if (auto found = subview->viewWithTag(tag)) return found;
  }
  return nullptr;
}

void View::layoutIfNeeded() {
  auto keepAlive = self<View>();
  if (needsLayout_) {
    // Cleared before the call, so a setNeedsLayout() made during layoutSubviews() survives until
    // the next pass.
    needsLayout_ = false;
    layoutSubviews();
  }
  const auto children = subviews_;  // layout may rearrange the tree
  // Children are visited even when this view was not marked, because one of them may be.
  for (const auto& child : children) child->layoutIfNeeded();
}

void View::displayIfNeeded() {
  if (!needsDisplay_) return;
  // Cleared first for the same reason as in layoutIfNeeded(). Subviews are not drawn from here.
  needsDisplay_ = false;
  GraphicsContext context;
  drawRect(context, bounds());
  drawing_ = context.takeCommands();
}

// The default ignores the proposed size and answers with the current one, so sizeToFit() changes a
// view's size only where a subclass overrides this.
Size View::sizeThatFits(Size) const { return bounds().size; }

void View::sizeToFit() {
  const Size fitting = sizeThatFits(bounds().size);
  Rect frame = this->frame();
  frame.size = fitting;
  setFrame(frame);
}

Point View::toSuperview(Point p) const {
  const Rect b = bounds();
  // The transform turns about the centre of the bounds, and that point lands on center(). With
  // bounds at (0, 100) sized 200 by 400 and centre (100, 200), the point (50, 150) is (-50, -150)
  // from the middle and maps to (50, 50): scrolling by 100 moves content up by 100.
  const Point fromCentre{p.x - (b.x() + b.width() / 2), p.y - (b.y() + b.height() / 2)};
  const Point turned = transform().apply(fromCentre);
  return {turned.x + center().x, turned.y + center().y};
}

Point View::fromSuperview(Point p) const {
  const Rect b = bounds();
  // Undoes toSuperview() in reverse order: centre, then transform, then bounds. The transform must
  // be invertible for this to have an answer.
  const Point local = transform().inverted().apply(Point{p.x - center().x, p.y - center().y});
  return {local.x + b.x() + b.width() / 2, local.y + b.y() + b.height() / 2};
}

Point View::convertPointTo(Point point, const View* view) const {
  // Stops below the root, whose own frame is not applied, so a null `view` yields root
  // coordinates. Both views must hang from the same root for the result to mean anything.
  for (const View* v = this; v->superview_; v = v->superview_) point = v->toSuperview(point);
  return view ? view->convertPointFrom(point, nullptr) : point;
}

Point View::convertPointFrom(Point point, const View* view) const {
  if (view) point = view->convertPointTo(point, nullptr);
  // The chain is gathered from this view upwards but must be applied from the root down, hence the
  // reverse walk.
  std::vector<const View*> chain;
  for (const View* v = this; v->superview_; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) point = (*it)->fromSuperview(point);
  return point;
}

Rect View::convertRectTo(const Rect& rect, const View* view) const {
  const Point a = convertPointTo(Point{rect.minX(), rect.minY()}, view);
  const Point b = convertPointTo(Point{rect.maxX(), rect.maxY()}, view);
  // A mirroring transform can swap the corners and give negative sizes; standardizing makes them
  // positive again.
  return Rect{a, Size{b.x - a.x, b.y - a.y}}.standardized();
}

Rect View::convertRectFrom(const Rect& rect, const View* view) const {
  const Point a = convertPointFrom(Point{rect.minX(), rect.minY()}, view);
  const Point b = convertPointFrom(Point{rect.maxX(), rect.maxY()}, view);
  return Rect{a, Size{b.x - a.x, b.y - a.y}}.standardized();
}

bool View::pointInside(Point point) const { return bounds().contains(point); }

std::shared_ptr<View> View::hitTest(Point point) {
  // A view that fails this test hides its whole subtree from touches, as does a point outside its
  // bounds, even over a subview that sticks out.
  if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
  if (!pointInside(point)) return nullptr;
  // A copy, because the overridable calls below could change the list during the walk.
  const auto children = subviews_;
  // Back to front in the list is front to back on screen, so the topmost subview wins.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (auto hit = (*it)->hitTest((*it)->fromSuperview(point))) return hit;
  }
  return self<View>();
}

std::shared_ptr<Responder> View::nextResponder() const {
  // The controller sits between its root view and that view's superview; its own nextResponder()
  // continues from there.
  if (auto controller = controller_.lock()) return controller;
  if (superview_) return superview_->self<View>();
  return nullptr;
}

bool View::becomeFirstResponder() {
  Window* w = window();
  if (!w || !canBecomeFirstResponder()) return false;
  return w->makeFirstResponder(self<Responder>());
}

bool View::resignFirstResponder() {
  Window* w = window();
  if (w && w->firstResponder().get() == this) w->makeFirstResponder(nullptr);
  // Also true when this view was not the first responder, in which case nothing changes.
  return true;
}

bool View::isFirstResponder() const {
  Window* w = window();
  return w && w->firstResponder().get() == this;
}

bool View::endEditing(bool) {
  Window* w = window();
  if (!w) return true;
  // A first responder that is not a view, such as a controller, is left alone and the call reports
  // true. The flag is ignored.
  auto current = std::dynamic_pointer_cast<View>(w->firstResponder());
  if (!current || !current->isDescendantOf(this)) return true;
  return current->resignFirstResponder();
}

void View::addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time. Adding it again to the same view moves it to the
  // end of the list.
  if (View* old = recognizer->view()) old->removeGestureRecognizer(recognizer.get());
  recognizer->setView(this);
  gestureRecognizers_.push_back(std::move(recognizer));
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto at = std::find_if(gestureRecognizers_.begin(), gestureRecognizers_.end(),
                         [&](const auto& r) { return r.get() == recognizer; });
  if (at == gestureRecognizers_.end()) return;
  (*at)->setView(nullptr);
  gestureRecognizers_.erase(at);
}

void View::animate(double duration, double delay, AnimationOptions options, std::function<void()> changes,
                   std::function<void(bool)> done) {
  AnimationLog::runViewAnimation(duration, delay, options, std::move(changes), nullptr);
  if (!done || has(options, AnimationOptions::Repeat)) return;
  // Negative times count as zero: delay -1 with duration 0.3 posts `done` at 0.3.
  foundation::RunLoop::main().postAfter(std::max(0.0, delay) + std::max(0.0, duration),
                                        [done = std::move(done)] { done(true); });
}

void View::transition(View& view, double duration, AnimationOptions options, std::function<void()> changes,
                      std::function<void(bool)> done) {
  AnimationLog::runViewAnimation(duration, 0, options, std::move(changes), &view);
  if (!done) return;
  // The posted step holds `done` but not the view, so it does not prolong the view's life.
  foundation::RunLoop::main().postAfter(std::max(0.0, duration), [done = std::move(done)] { done(true); });
}

// Window locations are root coordinates, which is what a null source view stands for.
Point Touch::locationIn(const View& view) const { return view.convertPointFrom(windowLocation, nullptr); }
Point Touch::previousLocationIn(const View& view) const {
  return view.convertPointFrom(previousWindowLocation, nullptr);
}

}  // namespace ui
