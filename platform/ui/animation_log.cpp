#include "platform/ui/animation_log.h"

#include <algorithm>

#include "platform/base/clock.h"
#include "platform/ui/view.h"

namespace ui {
namespace {

// The record of the change step running now; change steps may nest.
thread_local AnimationRecord* tlCollecting = nullptr;

}  // namespace

bool AnimationRecord::changed(const View& view, std::string_view property) const {
  return std::any_of(changes.begin(), changes.end(), [&](const Change& change) {
    return change.view.lock().get() == &view && change.property == property;
  });
}

AnimationLog& AnimationLog::shared() {
  static AnimationLog log;
  return log;
}

void AnimationLog::noteChange(View& view, const char* property) {
  if (!tlCollecting) return;
  tlCollecting->changes.push_back({view.weakSelf<View>(), view.className(), property});
}

void AnimationLog::runViewAnimation(double duration, double delay, AnimationOptions options,
                                    std::function<void()> changes, View* transitionView) {
  if (!shared().isRecording()) {
    if (changes) changes();
    return;
  }
  AnimationRecord record;
  record.kind = AnimationRecord::Kind::View;
  record.startTime = foundation::clock().now();
  record.delay = delay;
  record.duration = duration;
  record.options = options;
  if (transitionView) record.changes.push_back({transitionView->weakSelf<View>(), transitionView->className(), "transition"});
  if (changes) {
    AnimationRecord* outer = tlCollecting;
    tlCollecting = &record;
    changes();
    tlCollecting = outer;
  }
  shared().add(std::move(record));
}

}  // namespace ui
