#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "KRTiPhoneSDK/QVError.h"
#include "KRTiPhoneSDK/QVManagers.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "platform/base/object.h"
#include "platform/media/system_sound.h"

// The one way the app sends chat messages: builds the message, hands it to the communication
// client's message manager (the desk channel for the customer-service account), stores it,
// plays the send sound, shows the send-error alerts and announces every result. It also makes
// virtual texts (stored as sent, never sent), resends failed messages and fetches received
// attachments. Main thread.
class DeviceChatHelper : public foundation::Object, public QVProgressDelegate {
  FOUNDATION_CLASS(DeviceChatHelper)

 public:
  using Completion = std::function<void(const QVError&, const std::shared_ptr<QVMessage>&)>;

  ~DeviceChatHelper() override;
  void didInit() override;

  static std::shared_ptr<DeviceChatHelper> sharedInstance();

  // The new message, stored, in state 1 (sending).
  std::shared_ptr<QVMessage> sendTextMessage(const std::string& text, const std::string& to,
                                             const std::string& userData);
  // The new message, stored in state 0 (sent) without an id; nothing goes to the client.
  std::shared_ptr<QVMessage> sendVirtualTextMessage(const std::string& text, const std::string& to,
                                                    const std::string& userData);
  std::shared_ptr<QVMessage> sendMediaMessage(const std::shared_ptr<QVFileMessageBody>& body, const std::string& to,
                                              const std::string& userData);
  std::shared_ptr<QVMessage> sendMediaMessage(const std::shared_ptr<QVFileMessageBody>& body, const std::string& to);
  // Sends a stored failed message again: same row, new id and time.
  void resendMessage(const std::shared_ptr<QVMessage>& message);
  // A text stored in state 1 (sending) under an id of its own, not handed to the client yet (a
  // paid gift waiting for the sign-in); sendHeldTextMessage hands it over as sendTextMessage
  // would, once: same row, the client's id and the time then.
  std::shared_ptr<QVMessage> holdTextMessage(const std::string& text, const std::string& to,
                                             const std::string& userData);
  void sendHeldTextMessage(const std::shared_ptr<QVMessage>& message);
  // Fetches a received attachment into the caches folder under a name of its own.
  void downloadMediaMessage(const std::shared_ptr<QVMessage>& message, Completion completion = {});

  void setProgress(float progress, const std::shared_ptr<QVMessage>& message) override;
  void playSendMsgSound();
  // A fresh voice file path in the caches folder (any file there is removed first).
  std::string createSavePath();
  static std::string createFileName();

  // Where an attachment of that message and shown name is fetched to: the caches folder and a
  // name made only of the message's own digest and the name's last component, so that a
  // received name cannot leave the folder nor overwrite another message's file.
  static std::string mediaLocalPath(std::string_view messageId, std::string_view displayName);

 private:
  enum class Relogin { No, Yes };
  std::shared_ptr<QVMessage> buildMessage(const std::shared_ptr<QVMessageBody>& body, const std::string& to);
  std::shared_ptr<QVMessage> buildTextMessage(const std::string& text, const std::string& to,
                                              const std::string& userData);
  static std::string sentUserData(const std::string& to, const std::string& userData);
  std::string hand(const std::shared_ptr<QVMessage>& message, Relogin relogin);
  // Hands a stored message to the client under the time now; its row takes the client's id.
  void handStored(const std::shared_ptr<QVMessage>& message, Relogin relogin);
  void didSend(const QVError& error, const std::shared_ptr<QVMessage>& message, Relogin relogin);

  media::SystemSoundID sendSound_ = media::kNoSystemSound;
  std::uint64_t heldCount_ = 0;  // numbers the held messages' own ids
};

// A received file's shown name: the last component of its address, without query, separators
// or the "." and ".." names ("file" when nothing usable is left).
std::string chatSafeFileName(std::string_view remotePath);
