/*
 * Receives the communication client's message, group, connection and version events, brings them
 * into the app's form and announces them as notifications. An incoming message is filtered,
 * normalised, checked for duplicates and stored through DeviceDBHelper; only then is it announced
 * and its attachment fetched, so a duplicate has no visible effect. The receive methods differ in
 * timestamps, sounds and which videos they fetch. sessionId_, the open conversation, decides both
 * the unread count and whether a sound is played. Account and network state goes to
 * DemoGlobalClass.
 */
#include "app/chat/DeviceDelegateHelper.h"

#include <cctype>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVGroupNoticeMessage.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVPersonInfo.h"
#include "app/chat/ChatMessageConventions.h"
#include "app/shell/links/ChatNotifications.h"
#include "app/chat/ChatSounds.h"
#include "app/chat/DemoGlobalClass.h"
#include "app/chat/DeviceChatHelper.h"
#include "app/chat/DeviceDBHelper.h"
#include "app/chat/EmojiConvertor.h"
#include "app/chat/store/IMMsgDBAccess.h"
#include "platform/base/clock.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/format.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/shared.h"
#include "servicecore/source/qverrors.h"

namespace {

foundation::NotificationCenter& chatCenter() { return foundation::NotificationCenter::defaultCenter(); }

// The clock's seconds become whole milliseconds, with the fraction cut off: 12.3456 gives 12345.
std::int64_t receiptMilliseconds() { return static_cast<std::int64_t>(foundation::clock().now() * 1000.0); }

// A message without a body is not a call record.
bool isCallRecord(const QVMessage& message) {
  return message.messageBody() && message.messageBody()->messageBodyType() == kQVMessageBodyCall;
}

// The leading number of each dot-separated part ("8r" is 8).
std::vector<std::uint64_t> chatVersionNumbers(const std::string& version) {
  std::vector<std::uint64_t> numbers;
  for (const auto& part : splitChatText(version, ".")) {
    std::uint64_t n = 0;
    for (const char c : part) {
      if (!std::isdigit(static_cast<unsigned char>(c))) break;
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
      // Stops a long run of digits before it can overflow; the remaining digits are ignored. A
      // part that does not start with a digit counts as 0.
      if (n > 1000000000ULL) break;
    }
    numbers.push_back(n);
  }
  return numbers;
}

}  // namespace

bool chatVersionIsNewer(const std::string& version, const std::string& than) {
  const auto a = chatVersionNumbers(version);
  const auto b = chatVersionNumbers(than);
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::uint64_t x = i < a.size() ? a[i] : 0;
    const std::uint64_t y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return false;
}

std::shared_ptr<DeviceDelegateHelper> DeviceDelegateHelper::sharedInstance() {
  return foundation::Shared<DeviceDelegateHelper>::instance();
}

void DeviceDelegateHelper::didInit() {
  receiveSound_ = makeChatSound("receive_msg");
}

DeviceDelegateHelper::~DeviceDelegateHelper() {
  // The sound is owned by this object; the check covers the case where none was created.
  if (receiveSound_ != media::kNoSystemSound) media::SystemSound::dispose(receiveSound_);
}

void DeviceDelegateHelper::playRecMsgSound(const std::optional<std::string>& sessionId) {
  const foundation::Date now = foundation::Date::now();
  if (!preDate_) preDate_ = now;
  // Right after a return from the background the waiting messages arrive in a burst: quiet.
  if (isB2F_ && preDate_->timeIntervalSince(now) > -1.0) {
    preDate_ = now;
    return;
  }
  isB2F_ = false;
  const std::string conversation = sessionId.value_or("");
  // Both ids must be non-empty, so a call without a conversation is never taken for the open one.
  const bool open = !sessionId_.empty() && !conversation.empty() && sessionId_ == conversation;
  if (!IMMsgDBAccess::sharedInstance()->isNoticeOfGroupId(conversation)) return;
  const auto global = DemoGlobalClass::sharedInstance();
  // An open conversation silences the sound only; the vibration still follows its own setting.
  if (global->isMessageSound() && !open) media::SystemSound::play(receiveSound_);
  if (global->isMessageShake()) media::SystemSound::vibrate();
}

// Has to run before storeReceived, so that the row holds the converted text and the final time.
// With keepTime only an empty time is filled in; without it only a present time is replaced.
void DeviceDelegateHelper::prepareReceived(QVMessage& message, bool keepTime) {
  if (auto text = std::dynamic_pointer_cast<QVTextMessageBody>(message.messageBody())) {
    text->setText(EmojiConvertor::sharedInstance()->convertEmojiSoftbankToUnicode(text->text()));
  }
  // Received messages carry the phone's time of receipt; offline ones keep the service's.
  if (keepTime ? message.timestamp().empty() : !message.timestamp().empty()) {
    message.setTimestamp(chatTimeText(receiptMilliseconds()));
  }
}

// False means that the message is already stored, and callers then stop without sound,
// notification or download. Passing sessionId_ on makes a message for the open conversation count
// as read.
bool DeviceDelegateHelper::storeReceived(const std::shared_ptr<QVMessage>& message) {
  const auto store = IMMsgDBAccess::sharedInstance();
  if (store->hasMessage(message->messageId(), message->sessionId())) return false;
  // A resend of a message the server had taken already comes as a new message with the same tag.
  if (chatUserDataHasTag(message->userData()) &&
      store->hasMessageFrom(message->from(), message->userData(), message->sessionId())) {
    return false;
  }
  DeviceDBHelper::sharedInstance()->addNewMessage(message, sessionId_);
  return true;
}

void DeviceDelegateHelper::fetchAttachment(const std::shared_ptr<QVMessage>& message, bool videosToo) {
  const auto file = std::dynamic_pointer_cast<QVFileMessageBody>(message->messageBody());
  if (!file) return;
  // Set before the video check, so a video that is not fetched yet has its shown name too. The
  // download needs it as well, since the local path is built from this name.
  file->setDisplayName(chatSafeFileName(file->remotePath()));
  if (!videosToo) {
    const auto video = std::dynamic_pointer_cast<QVVideoMessageBody>(file);
    // A video without a thumbnail is fetched right away, as there is nothing to show in its place.
    if (video && !video->thumbnailRemotePath().empty()) return;  // fetched when tapped
  }
  DeviceChatHelper::sharedInstance()->downloadMediaMessage(message);
}

void DeviceDelegateHelper::onReceiveMessage(const std::shared_ptr<QVMessage>& message) {
  if (!message || message->from().empty() || isCallRecord(*message)) return;
  prepareReceived(*message, false);
  if (!storeReceived(message)) return;
  playRecMsgSound(message->sessionId());
  chatCenter().post(kNotificationMessageChanged, {}, {}, message);
  fetchAttachment(message, false);
}

// Call records are accepted here, even without a sender, and stored with text and time untouched;
// other messages without a sender are dropped. No sound is played per message, as
// onReceiveOfflineCompletion plays one for the whole batch.
void DeviceDelegateHelper::onReceiveOfflineMessage(const std::shared_ptr<QVMessage>& message) {
  if (!message) return;
  if (message->from().empty() || isCallRecord(*message)) {
    if (!isCallRecord(*message) || !storeReceived(message)) return;
    chatCenter().post(kNotificationMessageChanged, {}, {}, message);
    return;
  }
  prepareReceived(*message, true);
  if (!storeReceived(message)) return;
  chatCenter().post(kNotificationMessageChanged, {}, {}, message);
  fetchAttachment(message, false);
}

void DeviceDelegateHelper::onReceiveDeskMessage(const std::shared_ptr<QVMessage>& message) {
  if (!message || message->from().empty()) return;
  prepareReceived(*message, false);
  if (!storeReceived(message)) return;
  playRecMsgSound(message->sessionId());
  // Passes true, so desk videos are fetched at once even when they have a thumbnail.
  fetchAttachment(message, true);
  chatCenter().post(kNotificationMessageChanged, {}, {}, message);
}

void DeviceDelegateHelper::onOfflineMessageCount(uint64_t count) {
  foundation::log("onOfflineMessageCount=%lu", static_cast<unsigned long>(count));
  offlineCount_ = count;
}

int64_t DeviceDelegateHelper::onGetOfflineMessage() {
  if (offlineCount_ != 0) {
    // Queued on the main run loop, so observers run after this callback has returned to the
    // client. Nothing is posted if the count last reported was 0.
    foundation::RunLoop::main().post([] { chatCenter().post(kNotificationHaveHistoryMessage); });
  }
  return -1;
}

void DeviceDelegateHelper::onReceiveOfflineCompletion(bool /*done*/) {
  foundation::RunLoop::main().post([] { chatCenter().post(kNotificationHistoryMessageCompletion); });
  playRecMsgSound(std::nullopt);
}

// The message row is kept: its local path is emptied and its download state set to done. The
// sender serves as the conversation id, both for the row and for observers.
void DeviceDelegateHelper::onReceiveMessageNotify(const std::shared_ptr<QVMessageDeleteNotifyMsg>& notice) {
  if (!notice) return;
  foundation::log("onReceiveMessageNotify:--%@", notice->messageId());
  IMMsgDBAccess::sharedInstance()->updateMessageLocalPath(notice->messageId(), "",
                                                          static_cast<std::int64_t>(kQVDownloadDone), notice->sender());
  foundation::Value info = foundation::Value::object();
  info["msgid"] = notice->messageId();
  info["sessionid"] = notice->sender();
  chatCenter().post(kNotificationReceiveMessageDelete, {}, std::move(info));
}

void DeviceDelegateHelper::onReceiveGroupNoticeMessage(const std::shared_ptr<QVGroupNoticeMessage>& notice) {
  if (!notice) return;
  // Stamped before storing, because the notice session takes its time from this field.
  notice->setDateCreated(chatTimeText(receiptMilliseconds()));
  const auto store = DeviceDBHelper::sharedInstance();
  store->addNewGroupMessage(notice);
  bool leftGroup = notice->messageType() == kQVGroupNoticeDismiss;
  if (const auto* removed = dynamic_cast<const QVRemoveMemberMsg*>(notice.get())) {
    // Being removed counts only when the removed member is this user; when somebody else is
    // removed, the group's conversation stays. The notice itself belongs to the separate notice
    // session, so deleting the group's conversation does not take it along.
    leftGroup = removed->member() == DemoGlobalClass::sharedInstance()->userName();
  }
  if (leftGroup) store->deleteAllMessageOfSession(notice->groupId());
  playRecMsgSound(std::nullopt);
  chatCenter().post(kNotificationReceivedGroupNotice, {}, {}, notice);
}

void DeviceDelegateHelper::onRecordingAmplitude(double amplitude) {
  chatCenter().post(kNotificationRecordingAmplitude, amplitude);
}

// All three states share one notification, and observers tell them apart by the error code:
// kAnswerOk when connected, 100 while connecting, and the client's error, or a default one, on
// failure. Other states post nothing.
void DeviceDelegateHelper::onConnectState(int64_t state, const std::optional<QVError>& failed) {
  if (state == kQVConnectStateConnected) {
    chatCenter().post(kNotificationConnected, chatErrorValue(QVError::errorWithCode(kAnswerOk)));
  } else if (state == kQVConnectStateConnecting) {
    chatCenter().post(kNotificationConnected, chatErrorValue(QVError::errorWithCode(100)));
  } else if (state == kQVConnectStateFailed) {
    chatCenter().post(kNotificationConnected, chatErrorValue(failed.value_or(QVError())));
  }
}

void DeviceDelegateHelper::onReachbilityChanged(int64_t networkType) {
  // Stored first, so observers that read the global value already get the new type.
  DemoGlobalClass::sharedInstance()->setNetType(networkType);
  chatCenter().post(kNotificationNetworkChanged, networkType);
}

void DeviceDelegateHelper::onSystemEvents(int32_t event) {
  chatCenter().post(kNotificationSystemEvent, static_cast<std::uint64_t>(event));
}

void DeviceDelegateHelper::onServicePersonVersion(uint64_t version) {
  const auto global = DemoGlobalClass::sharedInstance();
  const std::uint64_t stored = global->dataVersion();
  if (version == 0 && stored == 0) {
    global->setIsNeedSetData(true);
    chatCenter().post(kNotificationNeedInputName);
    return;
  }
  // With 5 reported and 3 stored the profile is fetched; with 3 or less reported, nothing happens.
  if (stored >= version) return;
  QVDevice::sharedInstance()->getPersonInfo([](const QVError& error, std::shared_ptr<QVPersonInfo> info) {
    // On failure the stored version stays as it was, so the next report of a higher version tries
    // again.
    if (error.errorCode() != kAnswerOk || !info) return;
    const auto holder = DemoGlobalClass::sharedInstance();
    // Takes the version that came with the profile, not the one reported, so the number matches
    // the data stored beside it.
    holder->setDataVersion(info->version());
    holder->setBirth(info->birth());
    holder->setNickName(info->nickName());
    holder->setSex(info->sex());
    holder->setSign(info->sign());
  });
}

void DeviceDelegateHelper::onSoftVersion(const std::string& version, int64_t updateMode, const std::string& /*desc*/) {
  foundation::log("SoftVersion=%@ mode=%ld", version, static_cast<long>(updateMode));
  // The flag is only ever raised here; an equal or older version leaves it as it is. updateMode
  // goes to the log and has no part in the decision.
  if (chatVersionIsNewer(version, kChatClientVersion)) DemoGlobalClass::sharedInstance()->setIsNeedUpdate(true);
}
