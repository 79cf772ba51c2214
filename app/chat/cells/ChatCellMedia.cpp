/*
 * Answers the media questions from the message's body, state and user data, asking the file system
 * whether the file exists.
 */
#include "app/chat/cells/ChatCellMedia.h"

#include <memory>

#include "KRTiPhoneSDK/QVMessageBody.h"
#include "app/chat/ChatMessageConventions.h"
#include "platform/foundation/files.h"

namespace {
constexpr uint64_t kMediaDownloaded = 2;
}  // namespace

bool ChatCellMedia::isOnDevice(const QVMessage& message) {
  auto body = std::dynamic_pointer_cast<QVFileMessageBody>(message.messageBody());
  if (!body || body->localPath().empty() || !foundation::files::exists(body->localPath())) return false;
  // For a received message an existing file is not enough: its download must also be marked
  // finished.
  return body->mediaDownloadStatus() == kMediaDownloaded || message.messageState() != kQVMessageStateReceived;
}

bool ChatCellMedia::isReadOnce(const QVMessage& message) {
  // The marker may stand anywhere in the user data.
  return message.userData().find(kChatReadOnceUserData) != std::string::npos;
}
