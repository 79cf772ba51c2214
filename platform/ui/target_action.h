#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace ui {

// The target-action lists of controls and gesture recognizers. A target is held weakly and
// skipped once it is gone; adding the same target, method and events again changes nothing,
// as on the platform (cells add their targets on every reuse). Main thread only.
template <class Sender>
class TargetActionList {
 public:
  // `method` takes nothing or the sender (any class the sender can be cast to).
  template <class T, class C, class... Args>
  void addTarget(std::weak_ptr<T> target, void (C::*method)(Args...), unsigned events) {
    static_assert(std::is_base_of_v<C, T>, "the method must belong to the target's class");
    static_assert(sizeof...(Args) <= 1, "an action takes nothing or its sender");
    const void* identity = target.lock().get();
    std::string methodKey(sizeof method, '\0');
    std::memcpy(methodKey.data(), &method, sizeof method);
    for (const Entry& entry : entries_) {
      if (entry.target == identity && entry.method == methodKey && entry.events == events) return;
    }
    Entry entry{identity, methodKey, events, nullptr};
    entry.call = [target, method](Sender& sender) {
      auto strong = target.lock();
      if (!strong) return;
      if constexpr (sizeof...(Args) == 0) {
        ((*strong).*method)();
      } else {
        using Parameter = std::remove_cvref_t<std::tuple_element_t<0, std::tuple<Args...>>>;
        if (auto* typed = dynamic_cast<Parameter*>(&sender)) ((*strong).*method)(*typed);
      }
    };
    entries_.push_back(std::move(entry));
  }

  void addAction(std::function<void(Sender&)> action, unsigned events) {
    if (action) entries_.push_back(Entry{nullptr, {}, events, std::move(action)});
  }

  // Every entry of that target (all targets for null) whose events overlap `events`.
  void removeTarget(const void* target, unsigned events) {
    std::erase_if(entries_, [&](const Entry& entry) {
      return (target == nullptr || entry.target == target) && (entry.events & events) != 0;
    });
  }

  // Calls, in the order they were added, every entry listening to one of `events`.
  void send(Sender& sender, unsigned events) const {
    const std::vector<Entry> snapshot = entries_;  // an action may add or remove others
    for (const Entry& entry : snapshot) {
      if ((entry.events & events) != 0) entry.call(sender);
    }
  }

  bool empty() const { return entries_.empty(); }

 private:
  struct Entry {
    const void* target;  // identity only, never dereferenced
    std::string method;
    unsigned events;
    std::function<void(Sender&)> call;
  };
  std::vector<Entry> entries_;
};

}  // namespace ui
