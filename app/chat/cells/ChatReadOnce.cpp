/*
 * Reads and writes the marks as booleans in the standard user defaults, both through markKey so
 * that they agree on the key.
 */
#include "app/chat/cells/ChatReadOnce.h"

#include "platform/foundation/user_defaults.h"

std::string ChatReadOnce::markKey(const std::string& messageId) { return "readOnce." + messageId; }

bool ChatReadOnce::isMarked(const std::string& messageId) {
  return foundation::UserDefaults::standard().boolFor(markKey(messageId));
}

// Passing false stores false; the key is not removed.
void ChatReadOnce::setMarked(const std::string& messageId, bool marked) {
  auto& defaults = foundation::UserDefaults::standard();
  defaults.set(markKey(messageId), marked);
  defaults.synchronize();
}
