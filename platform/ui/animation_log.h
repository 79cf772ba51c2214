#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "platform/ui/animation.h"

namespace ui {

class View;

// Every animation started, in order: view animations (with the view properties their change
// step set) and layer animations (with the layer's key). Records are kept only while
// recording is on (tests turn it on), so a running app does not pile them up. Main thread only.
struct AnimationRecord {
  enum class Kind { View, Layer };
  struct Change {
    std::weak_ptr<View> view;
    std::string viewClass;
    std::string property;  // "frame", "center", "alpha", "transform", "backgroundColor", "hidden"
  };

  Kind kind = Kind::View;
  double startTime = 0;  // clock time when started
  double delay = 0;
  double duration = 0;
  AnimationOptions options = AnimationOptions::None;
  std::vector<Change> changes;           // view animations
  std::string key;                       // layer animations
  std::string layerOwner;                // class of the view whose layer it is, or "Layer"
  std::shared_ptr<Animation> animation;  // layer animations

  // Whether a change step set `property` of `view`.
  bool changed(const View& view, std::string_view property) const;
};

class AnimationLog {
 public:
  static AnimationLog& shared();

  void setRecording(bool recording) { recording_ = recording; }
  bool isRecording() const { return recording_; }
  void add(AnimationRecord record) {
    if (recording_) records_.push_back(std::move(record));
  }
  const std::vector<AnimationRecord>& records() const { return records_; }
  void clear() { records_.clear(); }

  // Called by view setters: the running change step of View::animate, if any, notes it.
  static void noteChange(View& view, const char* property);
  // Runs a view animation's change step, noting what it sets, and logs it. `transitionView`
  // is the view of a whole-view transition, else null.
  static void runViewAnimation(double duration, double delay, AnimationOptions options,
                               std::function<void()> changes, View* transitionView);

 private:
  std::vector<AnimationRecord> records_;
  bool recording_ = false;
};

}  // namespace ui
