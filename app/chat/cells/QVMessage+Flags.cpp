/*
 * Keeps two booleans on a message object as associated values, each under its own key. Both
 * readers go through messageFlag, so an unset flag reads false; hasShowTimeFlag alone tells unset
 * from false.
 */
#include "app/chat/cells/QVMessage+Flags.h"

#include <any>

namespace {
// Identity keys of the flags on a message object.
const char kShowTimeFlagKey = 0;
// The value does not matter, only the address does, so each flag needs a key object of its own.
const char kVoicePlayingFlagKey = 0;

bool messageFlag(const QVMessage& message, const void* key) {
  const auto value = message.associated(key);
  // The pointer form of any_cast gives null for an empty or differently typed value instead of
  // throwing.
  const bool* flag = std::any_cast<bool>(&value);
  return flag && *flag;
}
}  // namespace

bool QVMessageFlags::showTimeFlag(const QVMessage& message) { return messageFlag(message, &kShowTimeFlagKey); }

void QVMessageFlags::setShowTimeFlag(QVMessage& message, bool show) { message.setAssociated(&kShowTimeFlagKey, show); }

bool QVMessageFlags::hasShowTimeFlag(const QVMessage& message) {
  return message.associated(&kShowTimeFlagKey).has_value();
}

bool QVMessageFlags::voicePlayingFlag(const QVMessage& message) {
  return messageFlag(message, &kVoicePlayingFlagKey);
}

void QVMessageFlags::setVoicePlayingFlag(QVMessage& message, bool playing) {
  message.setAssociated(&kVoicePlayingFlagKey, playing);
}
