#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

#include "platform/base/object.h"

namespace foundation {

namespace detail {
// Remembers how to drop one Shared<T> instance, in the order the instances were created.
void rememberShared(std::function<void()> drop);
}  // namespace detail

// Destroys every Shared<T> instance, the newest first, as the end of a process would; the next
// instance() makes a fresh one. Test fixtures call it at teardown.
void resetShared();

// The one process-wide instance of T (the app's singletons and the platform's shared objects):
// made on first use, exactly once even when several threads ask at the same time, and kept
// until resetShared(). Objects are made with make<T>(), other classes with make_shared.
template <class T>
class Shared {
 public:
  static std::shared_ptr<T> instance() {
    return instance([] {
      if constexpr (std::is_base_of_v<Object, T>) {
        return make<T>();
      } else {
        return std::make_shared<T>();
      }
    });
  }

  // The instance, made by `create` when there is none yet.
  template <class Create>
  static std::shared_ptr<T> instance(Create&& create) {
    std::lock_guard lock(mutex_);
    if (!instance_) {
      instance_ = std::forward<Create>(create)();
      remember();
    }
    return instance_;
  }

  // Replaces the instance; null drops it, and the next instance() makes a new one. Holders of
  // the old instance keep it.
  static void reset(std::shared_ptr<T> replacement = nullptr) {
    std::shared_ptr<T> old;
    {
      std::lock_guard lock(mutex_);
      old = std::exchange(instance_, std::move(replacement));
      if (instance_) remember();
    }
  }  // The old instance goes here, outside the lock: its destructor may use other instances.

 private:
  static void remember() {
    if (remembered_) return;
    remembered_ = true;
    detail::rememberShared([] {
      std::shared_ptr<T> old;
      {
        std::lock_guard lock(mutex_);
        old = std::move(instance_);
        remembered_ = false;
      }
    });
  }

  static inline std::mutex mutex_;
  static inline std::shared_ptr<T> instance_;
  static inline bool remembered_ = false;
};

}  // namespace foundation
