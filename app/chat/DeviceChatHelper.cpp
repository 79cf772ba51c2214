/*
 * Sends, resends, holds and downloads chat messages through the communication client and keeps
 * their stored rows in step. A send builds a message, passes it to the client through hand and
 * adds a row; the answer comes back to didSend, which updates the row's state and posts the
 * completion notice. A held text takes the opposite order: it is stored first under a local id and
 * handed over later, when the client's id replaces the local one. Desk messages use their own
 * client call and carry no tag.
 */
#include "app/chat/DeviceChatHelper.h"

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/ChatSounds.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/EmojiConvertor.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "platform/base/clock.h"
#include "platform/foundation/crypto.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "platform/ui/alert_view.h"
#include "servicecore/source/qverrors.h"

namespace {

// Answers that didSend explains to the user in an alert instead of trying a new login.
constexpr std::int64_t kChatTextTooLong = 170001;
constexpr std::int64_t kChatMutedCode = 580010;
constexpr std::int64_t kChatMutedSendCode = 560073;
constexpr const char* kChatMutedText = "您已被禁言";
constexpr const char* kChatAlertButton = "确定";
// Seconds between 1970 and 2001.
constexpr double kChatReferenceDateOffset = 978307200.0;

std::int64_t chatNowMilliseconds() { return static_cast<std::int64_t>(foundation::clock().now() * 1000.0); }

void showChatAlert(const std::string& message) {
  foundation::make<ui::AlertView>("", message, std::weak_ptr<ui::AlertViewDelegate>(), kChatAlertButton,
                                  std::vector<std::string>{})
      ->show();
}

// The error travels as a plain value in userInfo and the message as an object in userObjects.
// Without a message its key is absent, so observers must check for it.
void postChatResult(const char* name, const QVError& error, const std::shared_ptr<QVMessage>& message) {
  foundation::Notification result;
  result.name = name;
  result.userInfo = foundation::Value{{kChatErrorKey, chatErrorValue(error)}};
  if (message) result.userObjects[kChatMessageKey] = message;
  foundation::NotificationCenter::defaultCenter().post(std::move(result));
}

bool isDeskAccount(const std::string& account) { return account == kCustomerServiceAccount; }

}  // namespace

std::string chatSafeFileName(std::string_view remotePath) {
  // The query or fragment goes first, so that a slash inside it is not taken for a path separator:
  // "a/b/pic.jpg?u=x/y" gives "pic.jpg".
  std::string_view path = remotePath.substr(0, remotePath.find_first_of("?#"));
  const auto slash = path.find_last_of("/\\");
  std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  // The cast matters for non-ASCII names: where char is signed, UTF-8 bytes from 0x80 up would be
  // negative, count as below 0x20 and be erased. Colons go too, so "12:30.amr" becomes "1230.amr".
  std::erase_if(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == ':'; });
  // Tested after the erasing, which can itself leave nothing. "a/b/" also ends here as "file", and
  // "." and ".." must not pass because they name directories.
  if (name.empty() || name == "." || name == "..") return "file";
  return name;
}

std::shared_ptr<DeviceChatHelper> DeviceChatHelper::sharedInstance() {
  return foundation::Shared<DeviceChatHelper>::instance();
}

void DeviceChatHelper::didInit() {
  sendSound_ = makeChatSound("sendmsgsuc");
}

DeviceChatHelper::~DeviceChatHelper() {
  if (sendSound_ != media::kNoSystemSound) media::SystemSound::dispose(sendSound_);
}

std::shared_ptr<QVMessage> DeviceChatHelper::buildMessage(const std::shared_ptr<QVMessageBody>& body,
                                                          const std::string& to) {
  auto message = foundation::make<QVMessage>();
  message->initWithReceiver(to, body);
  message->setTimestamp(chatTimeText(chatNowMilliseconds()));
  return message;
}

// Uses the user data as given; whether it gets a tag is decided by the caller.
std::shared_ptr<QVMessage> DeviceChatHelper::buildTextMessage(const std::string& text, const std::string& to,
                                                              const std::string& userData) {
  auto body = foundation::make<QVTextMessageBody>();
  body->initWithText(EmojiConvertor::sharedInstance()->convertEmojiSoftbankToUnicode(text));
  auto message = buildMessage(body, to);
  message->setUserData(userData);
  return message;
}

// The tag rides along with every resend (the row keeps it), so that the peer keeps one copy.
std::string DeviceChatHelper::sentUserData(const std::string& to, const std::string& userData) {
  return isDeskAccount(to) ? userData : chatTaggedUserData(userData);
}

std::string DeviceChatHelper::hand(const std::shared_ptr<QVMessage>& message, Relogin relogin) {
  const auto manager = QVDevice::sharedInstance()->messageManagerImp();
  // The cast goes down to DeviceChatHelper first, since the progress interface can only be reached
  // from there.
  const std::weak_ptr<QVProgressDelegate> progress = std::static_pointer_cast<QVProgressDelegate>(
      std::static_pointer_cast<DeviceChatHelper>(self()));
  const std::weak_ptr<DeviceChatHelper> weak = std::static_pointer_cast<DeviceChatHelper>(self());
  // Holds the helper weakly, so a pending send does not keep it alive; if it is gone when the
  // answer comes, the answer is dropped, with no state update and no notice.
  auto done = [weak, relogin](const QVError& error, const std::shared_ptr<QVMessage>& sent) {
    if (const auto helper = weak.lock()) helper->didSend(error, sent, relogin);
  };
  if (isDeskAccount(message->to())) return manager->sendToDeskMessage(message, progress, std::move(done));
  return manager->sendMessage(message, progress, std::move(done));
}

// Handles the answer to every message passed through hand. Muted and too-long answers never start
// a login, as the alert already explains them; other failures do so only if the sender asked for
// it. The failed message is not sent again here.
void DeviceChatHelper::didSend(const QVError& error, const std::shared_ptr<QVMessage>& message, Relogin relogin) {
  const std::int64_t code = error.errorCode();
  if (code == kAnswerOk) {
    playSendMsgSound();
  } else if (code == kChatMutedCode || code == kChatMutedSendCode) {
    showChatAlert(kChatMutedText);
  } else if (code == kChatTextTooLong) {
    showChatAlert(error.errorDescription());
  } else if (relogin == Relogin::Yes) {
    DemoGlobalClass::logIn();
  }
  if (message) {
    // The state is written before the notice is posted, so an observer that reads the store finds
    // the new state.
    IMMsgDBAccess::sharedInstance()->updateState(message->messageState(), message->messageId(), message->sessionId());
  }
  postChatResult(kNotificationSendMessageCompletion, error, message);
}

// The row is added after the hand-over and so is written from the message as the client left it. A
// failed text to the desk does not start a new login, while one to another peer does.
std::shared_ptr<QVMessage> DeviceChatHelper::sendTextMessage(const std::string& text, const std::string& to,
                                                             const std::string& userData) {
  auto message = buildTextMessage(text, to, sentUserData(to, userData));
  hand(message, isDeskAccount(to) ? Relogin::No : Relogin::Yes);
  DeviceDBHelper::sharedInstance()->addNewMessage(message, message->sessionId());
  return message;
}

// Nothing reaches the client: the text is only stored and shown as if sent. The sound and a
// success notice stand in for didSend, so listeners need no special case, and the user data stays
// untagged.
std::shared_ptr<QVMessage> DeviceChatHelper::sendVirtualTextMessage(const std::string& text, const std::string& to,
                                                                    const std::string& userData) {
  auto message = buildTextMessage(text, to, userData);
  playSendMsgSound();
  postChatResult(kNotificationSendMessageCompletion, QVError::errorWithCode(kAnswerOk), message);
  DeviceDBHelper::sharedInstance()->addNewMessage(message, message->sessionId());
  return message;
}

std::shared_ptr<QVMessage> DeviceChatHelper::sendMediaMessage(const std::shared_ptr<QVFileMessageBody>& body,
                                                              const std::string& to, const std::string& userData) {
  auto message = buildMessage(body, to);
  message->setUserData(sentUserData(to, userData));
  hand(message, Relogin::No);
  foundation::log("DeviceChatHelper sendMediaMessage messageid=%@", message->messageId());
  DeviceDBHelper::sharedInstance()->addNewMessage(message, message->sessionId());
  return message;
}

// Leaves the message's user data unset; the steps are otherwise those of the overload above.
std::shared_ptr<QVMessage> DeviceChatHelper::sendMediaMessage(const std::shared_ptr<QVFileMessageBody>& body,
                                                              const std::string& to) {
  auto message = buildMessage(body, to);
  hand(message, Relogin::No);
  foundation::log("DeviceChatHelper sendMediaMessage messageid=%@", message->messageId());
  DeviceDBHelper::sharedInstance()->addNewMessage(message, message->sessionId());
  return message;
}

void DeviceChatHelper::resendMessage(const std::shared_ptr<QVMessage>& message) {
  if (!message) return;
  // Only a text body needs the emoji conversion; files and other bodies go out as they are.
  if (auto text = std::dynamic_pointer_cast<QVTextMessageBody>(message->messageBody())) {
    text->setText(EmojiConvertor::sharedInstance()->convertEmojiSoftbankToUnicode(text->text()));
  }
  handStored(message, Relogin::No);
}

// Sends a message that already has a row. The clock is read once, so the message and its row get
// the same time.
void DeviceChatHelper::handStored(const std::shared_ptr<QVMessage>& message, Relogin relogin) {
  const std::int64_t now = chatNowMilliseconds();
  message->setTimestamp(chatTimeText(now));
  // Must be saved before the client's new id overwrites it, because the row can still be found
  // only under the old one.
  const std::string oldId = message->messageId();
  message->setMessageId(hand(message, relogin));
  DeviceDBHelper::sharedInstance()->updateMessageId(*message, now, oldId);
}

std::shared_ptr<QVMessage> DeviceChatHelper::holdTextMessage(const std::string& text, const std::string& to,
                                                             const std::string& userData) {
  auto message = buildTextMessage(text, to, sentUserData(to, userData));
  // Unlike any id the client gives: the row is found by it until the client's takes its place.
  message->setMessageId(foundation::format("held-%@-%llu", message->timestamp(),
                                           static_cast<unsigned long long>(++heldCount_)));
  // The message has not been through the client yet, so its sender and its sending state are
  // filled in here for the row.
  message->setFrom(QVDevice::sharedInstance()->messageManagerImp()->senderName());
  message->setMessageState(kQVMessageStateSending);
  DeviceDBHelper::sharedInstance()->addNewMessage(message, message->sessionId());
  return message;
}

// Second half of holdTextMessage. The user data was tagged when the text was held, so it is not
// tagged again.
void DeviceChatHelper::sendHeldTextMessage(const std::shared_ptr<QVMessage>& message) {
  if (message) handStored(message, Relogin::Yes);
}

// The hash of the message id keeps files with equal names apart: two messages that both carry
// "photo.jpg" get different 32-digit prefixes. The same message gives the same path again.
std::string DeviceChatHelper::mediaLocalPath(std::string_view messageId, std::string_view displayName) {
  return foundation::files::cachesDir() + "/" + foundation::crypto::md5Hex(messageId) + "_" +
         chatSafeFileName(displayName);
}

void DeviceChatHelper::downloadMediaMessage(const std::shared_ptr<QVMessage>& message, Completion completion) {
  const auto body = message ? std::dynamic_pointer_cast<QVFileMessageBody>(message->messageBody()) : nullptr;
  // The target path has to be on the body before the client is asked to download. A message
  // without a file body gets none, but the request is still made.
  if (body) body->setLocalPath(mediaLocalPath(message->messageId(), body->displayName()));
  const std::weak_ptr<QVProgressDelegate> progress = std::static_pointer_cast<QVProgressDelegate>(
      std::static_pointer_cast<DeviceChatHelper>(self()));
  QVDevice::sharedInstance()->messageManagerImp()->downloadMediaMessage(
      message, progress, [completion = std::move(completion)](const QVError& error, const std::shared_ptr<QVMessage>& got) {
        const auto file = got ? std::dynamic_pointer_cast<QVFileMessageBody>(got->messageBody()) : nullptr;
        if (file) {
          // Clearing the path after a failure keeps the row from pointing at a file that did not
          // arrive in full.
          if (error.errorCode() != kAnswerOk) file->setLocalPath("");
          IMMsgDBAccess::sharedInstance()->updateMessageLocalPath(
              got->messageId(), file->localPath(), static_cast<std::int64_t>(file->mediaDownloadStatus()),
              got->sessionId());
        }
        // The store is updated first, so both the completion and the observers can rely on the
        // row; the completion is optional, but the notice is posted either way.
        if (completion) completion(error, got);
        postChatResult(kNotificationDownloadMessageCompletion, error, got);
      });
}

void DeviceChatHelper::setProgress(float progress, const std::shared_ptr<QVMessage>& message) {
  if (!message) return;
  foundation::log("DeviceChatHelper setprogress %f,messageId=%@,from=%@,to=%@,session=%@", progress,
                  message->messageId(), message->from(), message->to(), message->sessionId());
}

// Serves real and virtual sends alike; the setting is read each time, so a change applies from the
// next message.
void DeviceChatHelper::playSendMsgSound() {
  if (DemoGlobalClass::sharedInstance()->isMessageSound()) media::SystemSound::play(sendSound_);
}

// Counts whole seconds since 2001: a clock of 1700000000 gives 1700000000 - 978307200 = 721692800,
// hence "voiceFile721692800.amr". Calls within one second return the same name.
std::string DeviceChatHelper::createFileName() {
  return foundation::format("voiceFile%lld.amr",
                            static_cast<long long>(foundation::clock().now() - kChatReferenceDateOffset));
}

std::string DeviceChatHelper::createSavePath() {
  const std::string path = foundation::files::cachesDir() + "/" + createFileName();
  // Since names can repeat, a file already at the path is removed, and the caller starts with a
  // free path. No new file is created here.
  if (foundation::files::exists(path)) foundation::files::remove(path);
  return path;
}
