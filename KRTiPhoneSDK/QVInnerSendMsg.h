#pragma once

#include <memory>
#include <utility>

#include "KRTiPhoneSDK/QVManagers.h"
#include "KRTiPhoneSDK/QVMessageBody.h"

// One voice operation of the message manager: the recording's callback and body, or the
// playback's callback. Whatever thread lets it go, its callbacks are let go on the main thread.
class QVInnerSendMsg {
 public:
  QVInnerSendMsg() = default;
  QVInnerSendMsg(const QVInnerSendMsg&) = delete;
  QVInnerSendMsg& operator=(const QVInnerSendMsg&) = delete;
  ~QVInnerSendMsg();

  const QVChatManager::VoiceCompletion& getIDCompletionBlock() const { return idCompletionBlock_; }
  void setIDCompletionBlock(QVChatManager::VoiceCompletion block);
  const QVChatManager::PlayCompletion& getErrorBlock() const { return errorBlock_; }
  void setErrorBlock(QVChatManager::PlayCompletion block);

  std::shared_ptr<QVVoiceMessageBody> data;

  void releaseBlocksOnMainThread();

 private:
  QVChatManager::VoiceCompletion idCompletionBlock_;
  QVChatManager::PlayCompletion errorBlock_;
};
