#pragma once

#include <memory>

#include "KRTiPhoneSDK/ClipRecorder.h"
#include "KRTiPhoneSDK/QVInnerSendMsg.h"
#include "platform/base/timer.h"
#include "platform/media/audio_player.h"

// What the message manager keeps for voice clips: the recorder with its holder, timers and
// smoothed level, and the player with its holder. Main thread.
struct QVMessageVoice {
  QVMessageVoice() = default;
  QVMessageVoice(const QVMessageVoice&) = delete;
  QVMessageVoice& operator=(const QVMessageVoice&) = delete;
  // Frees the recorder, drops the player and stops the level timer, then the recording timer.
  ~QVMessageVoice();

  ClipRecorder recorder;
  double lowPassResults = 0;
  std::shared_ptr<media::AudioPlayer> player;
  std::shared_ptr<media::AudioPlayerDelegate> playerDelegate;
  std::shared_ptr<foundation::Timer> recordTimer;
  std::shared_ptr<foundation::Timer> decibelsTimer;
  std::shared_ptr<QVInnerSendMsg> recordMessage;
  std::shared_ptr<QVInnerSendMsg> playVoiceMessage;
};
