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

// Destroys every Shared<T> instance, the newest first, as the end of main does; the next
// instance() makes a fresh one. Test fixtures call it at teardown. A process that ends without
// it (exit(), a return from a main that never called it) leaves the instances alive to its end.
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
    Slot& slot = theSlot();
    std::lock_guard lock(slot.mutex);
    if (!slot.instance) {
      slot.instance = std::forward<Create>(create)();
      remember(slot);
    }
    return slot.instance;
  }

  // Replaces the instance; null drops it, and the next instance() makes a new one. Holders of
  // the old instance keep it.
  static void reset(std::shared_ptr<T> replacement = nullptr) {
    Slot& slot = theSlot();
    std::shared_ptr<T> old;
    {
      std::lock_guard lock(slot.mutex);
      old = std::exchange(slot.instance, std::move(replacement));
      if (slot.instance) remember(slot);
    }
  }  // The old instance goes here, outside the lock: its destructor may use other instances.

 private:
  struct Slot {
    std::mutex mutex;
    std::shared_ptr<T> instance;
    bool remembered = false;
  };

  // Made on first use and never destroyed: the exit of a process destroys statics in an order
  // no file controls, and a destructor or a thread still running then may ask for an instance.
  // An instance ends only through reset() or resetShared(), which the end of main calls.
  static Slot& theSlot() {
    static Slot* const slot = new Slot;
    return *slot;
  }

  static void remember(Slot& slot) {
    if (slot.remembered) return;
    slot.remembered = true;
    detail::rememberShared([] {
      Slot& slot = theSlot();
      std::shared_ptr<T> old;
      {
        std::lock_guard lock(slot.mutex);
        old = std::move(slot.instance);
        slot.remembered = false;
      }
    });
  }
};

}  // namespace foundation
