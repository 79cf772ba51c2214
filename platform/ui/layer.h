#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"

namespace ui {

class Image;
class View;

// The look of a view, or a free-standing picture inside one: geometry around a centred
// anchor, opacity, corners, border, contents, sublayers and keyed animations. A view's own
// layer carries the view's geometry; set it through the view. The sublayers of a view's layer
// are only the layers added to it, never its subviews' layers. Main thread only.
class Layer : public foundation::Object {
  FOUNDATION_CLASS(Layer)

 public:
  Layer() = default;
  ~Layer() override;

  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds) { bounds_ = bounds; }
  Point position() const { return position_; }
  void setPosition(Point position) { position_ = position; }
  // The transformed bounds around the position, in the superlayer's coordinates.
  Rect frame() const;
  // Sets position and size; meant for untransformed layers, as on the platform.
  void setFrame(const Rect& frame);
  AffineTransform transform() const { return transform_; }
  void setTransform(const AffineTransform& transform) { transform_ = transform; }

  double opacity() const { return opacity_; }
  void setOpacity(double opacity) { opacity_ = opacity; }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }
  bool masksToBounds() const { return masksToBounds_; }
  void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius) { cornerRadius_ = radius; }
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width) { borderWidth_ = width; }
  Color borderColor() const { return borderColor_; }
  void setBorderColor(Color color) { borderColor_ = color; }
  std::optional<Color> backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
  const std::shared_ptr<Image>& contents() const { return contents_; }
  void setContents(std::shared_ptr<Image> contents) { contents_ = std::move(contents); }

  Layer* superlayer() const { return superlayer_; }
  const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
  void addSublayer(std::shared_ptr<Layer> layer);
  void insertSublayer(std::shared_ptr<Layer> layer, size_t index);
  void removeFromSuperlayer();

  // Runs `animation` under `key` ("" gives it a key of its own), replacing (and stopping, not
  // finished) one already there. At now + delay + active duration the clock ends it: removed
  // unless removedOnCompletion is off, then the delegate hears animationDidStop(true). An
  // endless animation stays until removed. The layer keeps the record itself, not a copy.
  void addAnimation(std::shared_ptr<Animation> animation, std::string key);
  // Early removal: the delegate hears animationDidStop(false).
  void removeAnimation(std::string_view key);
  void removeAllAnimations();
  std::shared_ptr<Animation> animationForKey(std::string_view key) const;
  std::vector<std::string> animationKeys() const;

  // The view whose layer this is; null for free-standing layers.
  View* owningView() const { return owningView_; }
  void setOwningView(View* view) { owningView_ = view; }

 private:
  struct Running {
    std::shared_ptr<Animation> animation;
    foundation::TaskId end = 0;
    bool finished = false;
  };
  void onAnimationEnd(const std::string& key, const Animation* animation);
  static void tellStopped(const std::shared_ptr<Animation>& animation, bool finished);

  Rect bounds_;
  Point position_;
  AffineTransform transform_;
  double opacity_ = 1;
  bool hidden_ = false;
  bool masksToBounds_ = false;
  double cornerRadius_ = 0;
  double borderWidth_ = 0;
  Color borderColor_ = Color::black();
  std::optional<Color> backgroundColor_;
  std::shared_ptr<Image> contents_;
  Layer* superlayer_ = nullptr;  // Not owned: the superlayer owns this one.
  std::vector<std::shared_ptr<Layer>> sublayers_;
  std::map<std::string, Running, std::less<>> animations_;
  std::vector<std::string> animationOrder_;
  View* owningView_ = nullptr;  // Not owned: the view owns its layer.
};

}  // namespace ui
