#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/foundation/observation.h"

namespace foundation {

// A value that tells its observers of every set(), with the new and the old value, in the
// order they started observing. An observer added while observers are being told hears from
// the next set(); one removed meanwhile is not called again. Observers may destroy the
// Observable. Belongs to its owner's thread.
template <class T>
class Observable {
 public:
  using Observer = std::function<void(const T& newValue, const T& oldValue)>;

  explicit Observable(T initial = T()) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& get() const { return value_; }
  operator const T&() const { return value_; }

  void set(T value) {
    const T old = std::exchange(value_, std::move(value));
    const T current = value_;
    const std::shared_ptr<Observers> observers = observers_;
    const auto snapshot = observers->list;
    for (const auto& [id, observer] : snapshot) {
      if (observers->contains(id)) (*observer)(current, old);
    }
  }
  Observable& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  // Observes until the returned Observation ends (which may outlive this Observable).
  [[nodiscard]] Observation observe(Observer observer) {
    const std::uint64_t id = ++observers_->lastId;
    observers_->list.emplace_back(id, std::make_shared<Observer>(std::move(observer)));
    return Observation([weak = std::weak_ptr<Observers>(observers_), id] {
      if (auto observers = weak.lock()) {
        std::erase_if(observers->list, [id](const auto& entry) { return entry.first == id; });
      }
    });
  }

 private:
  struct Observers {
    std::uint64_t lastId = 0;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Observer>>> list;

    bool contains(std::uint64_t id) const {
      for (const auto& entry : list) {
        if (entry.first == id) return true;
      }
      return false;
    }
  };

  T value_;
  std::shared_ptr<Observers> observers_ = std::make_shared<Observers>();
};

}  // namespace foundation
