#include "platform/ui/layer.h"

#include <algorithm>
#include <cmath>

#include "platform/base/clock.h"
#include "platform/ui/animation_log.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

std::string uniqueKey() {
  static unsigned next = 0;
  return "animation-" + std::to_string(++next);
}

}  // namespace

Layer::~Layer() {
  for (auto& [key, running] : animations_) foundation::RunLoop::main().cancel(running.end);
  for (auto& sublayer : sublayers_) sublayer->superlayer_ = nullptr;
}

Rect Layer::frame() const {
  const Rect centred{-bounds_.width() / 2, -bounds_.height() / 2, bounds_.width(), bounds_.height()};
  return transform_.apply(centred).offsetBy(position_.x, position_.y);
}

void Layer::setFrame(const Rect& frame) {
  const Rect r = frame.standardized();
  bounds_.size = r.size;
  position_ = r.center();
}

void Layer::addSublayer(std::shared_ptr<Layer> layer) { insertSublayer(std::move(layer), sublayers_.size()); }

void Layer::insertSublayer(std::shared_ptr<Layer> layer, size_t index) {
  if (!layer || layer.get() == this) return;
  layer->removeFromSuperlayer();
  layer->superlayer_ = this;
  sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(std::min(index, sublayers_.size())), std::move(layer));
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) return;
  auto keepAlive = self<Layer>();
  superlayer_ = nullptr;
  std::erase_if(parent->sublayers_, [this](const auto& layer) { return layer.get() == this; });
}

void Layer::addAnimation(std::shared_ptr<Animation> animation, std::string key) {
  if (!animation) return;
  if (key.empty()) key = uniqueKey();
  removeAnimation(key);

  if (AnimationLog::shared().isRecording()) {
    AnimationRecord record;
    record.kind = AnimationRecord::Kind::Layer;
    record.startTime = foundation::clock().now();
    record.delay = animation->beginDelay;
    record.duration = animation->activeDuration();
    record.key = key;
    record.layerOwner = owningView_ ? owningView_->className() : className();
    record.animation = animation;
    AnimationLog::shared().add(std::move(record));
  }

  Running running{animation};
  const double length = animation->activeDuration();
  if (!std::isinf(length)) {
    std::weak_ptr<Layer> weak = weakSelf<Layer>();
    const Animation* identity = animation.get();
    running.end = foundation::RunLoop::main().postAfter(animation->beginDelay + length, [weak, key, identity] {
      if (auto layer = weak.lock()) layer->onAnimationEnd(key, identity);
    });
  }
  animations_[key] = std::move(running);
  animationOrder_.push_back(key);
  if (auto delegate = animation->delegate.lock()) delegate->animationDidStart(*animation);
}

void Layer::onAnimationEnd(const std::string& key, const Animation* identity) {
  auto found = animations_.find(key);
  if (found == animations_.end() || found->second.animation.get() != identity) return;
  std::shared_ptr<Animation> animation = found->second.animation;
  found->second.finished = true;
  found->second.end = 0;
  if (animation->removedOnCompletion) {
    animations_.erase(found);
    std::erase(animationOrder_, key);
  }
  tellStopped(animation, true);
}

void Layer::removeAnimation(std::string_view key) {
  auto found = animations_.find(key);
  if (found == animations_.end()) return;
  Running running = std::move(found->second);
  animations_.erase(found);
  std::erase(animationOrder_, std::string(key));
  foundation::RunLoop::main().cancel(running.end);
  // A kept animation that already ended told its delegate then.
  if (!running.finished) tellStopped(running.animation, false);
}

void Layer::removeAllAnimations() {
  const std::vector<std::string> keys = animationOrder_;
  for (const std::string& key : keys) removeAnimation(key);
}

std::shared_ptr<Animation> Layer::animationForKey(std::string_view key) const {
  auto found = animations_.find(key);
  return found == animations_.end() ? nullptr : found->second.animation;
}

std::vector<std::string> Layer::animationKeys() const { return animationOrder_; }

void Layer::tellStopped(const std::shared_ptr<Animation>& animation, bool finished) {
  if (auto delegate = animation->delegate.lock()) delegate->animationDidStop(*animation, finished);
}

}  // namespace ui
