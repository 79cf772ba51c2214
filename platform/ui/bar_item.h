#pragma once

#include <functional>

#include "platform/base/object.h"

namespace ui {

// What a bar shows for its items: bars install a change hook so that an item changed after it
// was put up shows at the next layout pass. Main thread only.
class BarItem : public foundation::Object {
  FOUNDATION_CLASS(BarItem)

 public:
  void setChangeHook(std::function<void()> hook) { changeHook_ = std::move(hook); }

 protected:
  void changed() const {
    if (changeHook_) changeHook_();
  }

 private:
  std::function<void()> changeHook_;
};

}  // namespace ui
