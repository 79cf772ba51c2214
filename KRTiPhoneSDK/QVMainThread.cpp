/*
 * Runs work directly or through a run loop, and drops empty functions, which would throw when
 * called.
 */
#include "KRTiPhoneSDK/QVMainThread.h"

void qvPerformOnMainThread(std::function<void()> work) {
  if (!work) return;
  if (foundation::isMainThread()) {
    work();
    return;
  }
  foundation::RunLoop::main().post(std::move(work));
}

void qvPerformDelayOnCurrentThread(std::function<void()> work) {
  if (!work) return;
  foundation::RunLoop::current().postAfter(kQVRefusalDelaySeconds, std::move(work));
}
