/*
 * Swaps and releases the callbacks of a voice operation, handing each old one to the main-thread
 * helper.
 */
#include "KRTiPhoneSDK/QVInnerSendMsg.h"

#include "KRTiPhoneSDK/QVMainThread.h"

QVInnerSendMsg::~QVInnerSendMsg() {
  data.reset();
  releaseBlocksOnMainThread();
}

void QVInnerSendMsg::setIDCompletionBlock(QVChatManager::VoiceCompletion block) {
  // The new block is already in place when the old one is handed off.
  qvReleaseOnMainThread(std::exchange(idCompletionBlock_, std::move(block)));
}

void QVInnerSendMsg::setErrorBlock(QVChatManager::PlayCompletion block) {
  qvReleaseOnMainThread(std::exchange(errorBlock_, std::move(block)));
}

void QVInnerSendMsg::releaseBlocksOnMainThread() {
  qvReleaseOnMainThread(std::exchange(idCompletionBlock_, nullptr));
  qvReleaseOnMainThread(std::exchange(errorBlock_, nullptr));
}
