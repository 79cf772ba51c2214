#pragma once

#include <string>

// The mark of a received read-once picture that was opened, kept in the user defaults for
// good under a key of the chat's own ("readOnce." + message id), so that a sender-made id can
// never name another setting.
struct ChatReadOnce {
  static std::string markKey(const std::string& messageId);
  static bool isMarked(const std::string& messageId);
  // Stores the mark and writes the defaults out at once.
  static void setMarked(const std::string& messageId, bool marked);
};
