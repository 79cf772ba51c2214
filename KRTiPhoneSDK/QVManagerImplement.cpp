/*
 * Forwards managers' callbacks to the shared main-thread and delay helpers, and calls a possibly
 * empty block directly on the caller's thread.
 */
#include "KRTiPhoneSDK/QVManagerImplement.h"

#include "KRTiPhoneSDK/QVMainThread.h"

void QVManagerImplement::performBlockOnMainThread(std::function<void()> block) {
  qvPerformOnMainThread(std::move(block));
}

void QVManagerImplement::performBolockDelayOnCurThread(std::function<void()> block) {
  qvPerformDelayOnCurrentThread(std::move(block));
}

void QVManagerImplement::callBlock(const std::function<void()>& block) {
  if (block) block();
}
