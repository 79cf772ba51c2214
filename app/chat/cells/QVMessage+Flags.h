#pragma once

#include "KRTiPhoneSDK/QVMessage.h"

// Flags the chat screen attaches to message objects while they are in its list; never stored.
// A message that never got a flag reads false.
struct QVMessageFlags {
  // The row of this message shows the time strip above it.
  static bool showTimeFlag(const QVMessage& message);
  static void setShowTimeFlag(QVMessage& message, bool show);
  // True once the flag was set at all (the screen keeps its first decision).
  static bool hasShowTimeFlag(const QVMessage& message);
  // The voice clip of this message is playing.
  static bool voicePlayingFlag(const QVMessage& message);
  static void setVoicePlayingFlag(QVMessage& message, bool playing);
};
