/*
 * Works out the state a layer's animations lead to, without running any clock. Presentation::of()
 * starts from the layer's own values and feeds its animations to a PresentationBuilder in key
 * order, so a later one overrides an earlier one on the same property. Opacity, position and
 * colour are written at once, while the transform is gathered in parts and composed by finish(),
 * which must come last.
 */
#include "platform/ui/render/presentation.h"

#include <memory>
#include <string>
#include <variant>

#include "platform/ui/animation.h"
#include "platform/ui/layer.h"

namespace ui {

namespace {

// The transform's parts that key paths such as "transform.scale" address, applied over the
// whole transform (the model's, or an animated "transform").
struct TransformParts {
  AffineTransform whole;
  std::optional<double> scaleX, scaleY, rotation;

  // Scale and rotation are kept apart until here, so an animated "transform" replaces the whole
  // without losing parts set before it. An axis without a value scales by 1.
  AffineTransform result() const {
    AffineTransform t = whole;
    if (scaleX || scaleY) t = t.scaled(scaleX.value_or(1), scaleY.value_or(1));
    if (rotation) t = t.rotated(*rotation);
    return t;
  }
};

// The value a basic animation ends on; nothing when it says too little to tell.
AnimationValue basicEndValue(const BasicAnimation& animation, const AnimationValue& model) {
  // An explicit end value wins. Otherwise a numeric `byValue` is added to `fromValue`, or to the
  // model without one: from 0.2 by 0.5 ends on 0.7. An empty result makes set() change nothing.
  if (!std::holds_alternative<std::monostate>(animation.toValue)) return animation.toValue;
  const auto* by = std::get_if<double>(&animation.byValue);
  if (!by) return {};
  const auto* from = std::get_if<double>(&animation.fromValue);
  const auto* base = from ? from : std::get_if<double>(&model);
  return base ? AnimationValue{*base + *by} : AnimationValue{};
}

class PresentationBuilder {
 public:
  // Keeps a reference to `out`, which must outlive the builder.
  PresentationBuilder(const Layer& layer, Presentation& out) : out_(out) { parts_.whole = layer.transform(); }

  void apply(const Animation& animation) {
    // Tested before the group's children are visited, so a reversing group drops them all.
    if (animation.autoreverses) return;
    if (const auto* group = dynamic_cast<const AnimationGroup*>(&animation)) {
      for (const auto& child : group->animations) {
        if (child) apply(*child);
      }
      return;
    }
    if (const auto* basic = dynamic_cast<const BasicAnimation*>(&animation)) {
      set(animation.keyPath, basicEndValue(*basic, modelValue(animation.keyPath)));
    } else if (const auto* keyframes = dynamic_cast<const KeyframeAnimation*>(&animation)) {
      // A path takes precedence over `values`, and its current point is where it ends.
      if (!keyframes->path.isEmpty()) {
        set(animation.keyPath, keyframes->path.currentPoint());
      } else if (!keyframes->values.empty()) {
        set(animation.keyPath, keyframes->values.back());
      }
    }
  }

  // The only place the transform is written; even a layer without animations needs this call to
  // get its own.
  void finish() { out_.transform = parts_.result(); }

 private:
  AnimationValue modelValue(const std::string& keyPath) const {
    // Reads the state built so far, so a relative change adds to what earlier animations left.
    if (keyPath == "opacity") return out_.opacity;
    return {};
  }

  // A value whose type doesn't suit its key path, or an unknown key path, is ignored.
  void set(const std::string& keyPath, const AnimationValue& value) {
    const auto* number = std::get_if<double>(&value);
    if (keyPath == "opacity" && number) {
      out_.opacity = *number;
    } else if (keyPath == "position") {
      if (const auto* point = std::get_if<Point>(&value)) out_.position = *point;
    } else if (keyPath == "backgroundColor") {
      if (const auto* color = std::get_if<Color>(&value)) out_.backgroundColor = *color;
    } else if (keyPath == "transform") {
      if (const auto* transform = std::get_if<AffineTransform>(&value)) parts_.whole = *transform;
    } else if (keyPath == "transform.scale" && number) {
      // Sets both axes; a later "transform.scale.x" then changes x alone.
      parts_.scaleX = parts_.scaleY = *number;
    } else if (keyPath == "transform.scale.x" && number) {
      parts_.scaleX = *number;
    } else if (keyPath == "transform.scale.y" && number) {
      parts_.scaleY = *number;
    } else if ((keyPath == "transform.rotation" || keyPath == "transform.rotation.z") && number) {
      parts_.rotation = *number;
    }
  }

  Presentation& out_;
  TransformParts parts_;
};

}  // namespace

Presentation Presentation::of(const Layer& layer) {
  // The model values go in before any animation is applied, since relative opacity changes start
  // from them.
  Presentation presentation;
  presentation.opacity = layer.opacity();
  presentation.position = layer.position();
  presentation.backgroundColor = layer.backgroundColor();
  PresentationBuilder builder(layer, presentation);
  for (const auto& key : layer.animationKeys()) {
    if (const auto animation = layer.animationForKey(key)) builder.apply(*animation);
  }
  builder.finish();
  return presentation;
}

}  // namespace ui
