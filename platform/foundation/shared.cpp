#include "platform/foundation/shared.h"

#include <vector>

namespace foundation {
namespace {

struct Remembered {
  std::mutex mutex;
  std::vector<std::function<void()>> drops;
};

// Never destroyed, like the instances' slots: it is used until the last instance goes.
Remembered& remembered() {
  static Remembered* const instance = new Remembered;
  return *instance;
}

}  // namespace

namespace detail {

void rememberShared(std::function<void()> drop) {
  auto& list = remembered();
  std::lock_guard lock(list.mutex);
  list.drops.push_back(std::move(drop));
}

}  // namespace detail

void resetShared() {
  // One at a time from the back: a destructor may touch (and so re-create) another instance,
  // which then joins the list and goes too.
  auto& list = remembered();
  for (;;) {
    std::function<void()> drop;
    {
      std::lock_guard lock(list.mutex);
      if (list.drops.empty()) return;
      drop = std::move(list.drops.back());
      list.drops.pop_back();
    }
    drop();
  }
}

}  // namespace foundation
