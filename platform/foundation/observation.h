#pragma once

#include <functional>
#include <utility>

namespace foundation {

// Ends an observation when it goes out of scope (or on cancel()), so an observer that holds
// its Observation as a member can never be called after its destruction. Move-only.
class Observation {
 public:
  Observation() = default;
  explicit Observation(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Observation(Observation&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
  Observation& operator=(Observation&& other) noexcept {
    if (this != &other) {
      cancel();
      cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
  }
  Observation(const Observation&) = delete;
  Observation& operator=(const Observation&) = delete;
  ~Observation() { cancel(); }

  void cancel() {
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

}  // namespace foundation
