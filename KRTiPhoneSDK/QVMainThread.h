#pragma once

#include <functional>
#include <utility>

#include "platform/base/run_loop.h"

// Where the client's completions and events run. Every completion reaches the app on the main
// thread, and everything the client holds for the app (completions and what they captured) is
// let go there too.

// How long after the call a request reports a failure found before (or by) the core call.
inline constexpr double kQVRefusalDelaySeconds = 0.5;

// Runs `work` on the main thread: before returning when the caller is on it, else queued on the
// main loop without waiting.
void qvPerformOnMainThread(std::function<void()> work);

// Runs `work` kQVRefusalDelaySeconds from now on the calling thread's run loop (only when that
// loop runs, as on the phone).
void qvPerformDelayOnCurrentThread(std::function<void()> work);

// Lets go of `held` (hand it over with std::move) on the main thread: at once when already
// there, else in a task of the main loop, which owns it until the task runs or the loop drops it.
template <class T>
void qvReleaseOnMainThread(T held) {
  if (foundation::isMainThread()) return;
  foundation::RunLoop::main().post([kept = std::move(held)] {});
}
