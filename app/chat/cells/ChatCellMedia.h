#pragma once

#include "KRTiPhoneSDK/QVMessage.h"

// Rules the media bubbles share.
struct ChatCellMedia {
  // The message's media file is on the device: a local path naming an existing file, and
  // either downloaded or not a received message.
  static bool isOnDevice(const QVMessage& message);
  // A read-once message (its user data carries the read-once marker).
  static bool isReadOnce(const QVMessage& message);
};
