#pragma once

#include <limits>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/base/object.h"
#include "platform/ui/color.h"
#include "platform/ui/geometry.h"
#include "platform/ui/path.h"

namespace ui {

class Animation;
class Image;

using AnimationValue = std::variant<std::monostate, double, Point, Size, Rect, Color, AffineTransform,
                                    std::shared_ptr<Image>>;

enum class TimingFunction { Default, Linear, EaseIn, EaseOut, EaseInEaseOut };
enum class FillMode { Removed, Forwards, Backwards, Both };

// Told when a layer animation starts and ends: finished is true when it ran its course, false
// when it was removed early.
class AnimationDelegate {
 public:
  virtual ~AnimationDelegate() = default;
  virtual void animationDidStart(Animation&) {}
  virtual void animationDidStop(Animation&, bool /*finished*/) {}
};

// A layer animation. Nothing is interpolated: the record says what would move, and the layer
// ends it on the clock (see Layer::addAnimation). The fields are the platform's properties.
class Animation : public foundation::Object {
  FOUNDATION_CLASS(Animation)

 public:
  static constexpr double kDefaultDuration = 0.25;
  static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

  std::string keyPath;
  double duration = 0;   // 0 means kDefaultDuration
  double beginDelay = 0;  // seconds after it is added
  TimingFunction timingFunction = TimingFunction::Default;
  double repeatCount = 0;  // 0 runs once; kRepeatForever never ends
  bool autoreverses = false;
  FillMode fillMode = FillMode::Removed;
  bool removedOnCompletion = true;
  std::weak_ptr<AnimationDelegate> delegate;

  double effectiveDuration() const { return duration > 0 ? duration : kDefaultDuration; }
  // From start to end, repeats and reversal included; infinity for an endless one.
  double activeDuration() const;
};

class BasicAnimation : public Animation {
  FOUNDATION_CLASS(BasicAnimation)

 public:
  explicit BasicAnimation(std::string path = {}) { keyPath = std::move(path); }
  AnimationValue fromValue;
  AnimationValue toValue;
  AnimationValue byValue;
};

class KeyframeAnimation : public Animation {
  FOUNDATION_CLASS(KeyframeAnimation)

 public:
  explicit KeyframeAnimation(std::string path = {}) { keyPath = std::move(path); }
  std::vector<AnimationValue> values;
  std::vector<double> keyTimes;
  Path path;  // when set, followed instead of values
  std::string calculationMode = "linear";
};

class AnimationGroup : public Animation {
  FOUNDATION_CLASS(AnimationGroup)

 public:
  std::vector<std::shared_ptr<Animation>> animations;
};

// A whole-layer change such as "fade" or "oglFlip".
class Transition : public Animation {
  FOUNDATION_CLASS(Transition)

 public:
  explicit Transition(std::string kind = "fade") : type(std::move(kind)) {}
  std::string type;
  std::string subtype;
};

// Options of view animations (the platform's option bits).
enum class AnimationOptions : unsigned {
  None = 0,
  AllowUserInteraction = 1u << 1,
  BeginFromCurrentState = 1u << 2,
  Repeat = 1u << 3,
  Autoreverse = 1u << 4,
  CurveEaseIn = 1u << 16,
  CurveEaseOut = 2u << 16,
  CurveLinear = 3u << 16,
  TransitionFlipFromLeft = 1u << 20,
  TransitionFlipFromRight = 2u << 20,
  TransitionCrossDissolve = 5u << 20,
};

constexpr AnimationOptions operator|(AnimationOptions a, AnimationOptions b) {
  return static_cast<AnimationOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(AnimationOptions set, AnimationOptions option) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(option)) == static_cast<unsigned>(option);
}

}  // namespace ui
