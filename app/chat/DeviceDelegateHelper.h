#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "platform/base/date.h"
#include "platform/base/object.h"
#include "platform/media/system_sound.h"

class QVMessage;

// The communication client's delegate: stores received messages and group notices, decides on
// the receive sound and vibration, starts the fetch of received attachments and turns each
// event into a notification for the screens. Main thread, except onSystemEvents.
class DeviceDelegateHelper : public foundation::Object, public QVDeviceDelegate {
  FOUNDATION_CLASS(DeviceDelegateHelper)

 public:
  ~DeviceDelegateHelper() override;
  void didInit() override;

  static std::shared_ptr<DeviceDelegateHelper> sharedInstance();

  // The receive sound and vibration for a message of that conversation (none: a batch).
  void playRecMsgSound(const std::optional<std::string>& sessionId);

  void onReceiveMessage(const std::shared_ptr<QVMessage>& message) override;
  void onReceiveOfflineMessage(const std::shared_ptr<QVMessage>& message) override;
  void onReceiveDeskMessage(const std::shared_ptr<QVMessage>& message) override;
  void onOfflineMessageCount(uint64_t count) override;
  int64_t onGetOfflineMessage() override;
  void onReceiveOfflineCompletion(bool done) override;
  void onReceiveMessageNotify(const std::shared_ptr<QVMessageDeleteNotifyMsg>& notice) override;
  void onReceiveGroupNoticeMessage(const std::shared_ptr<QVGroupNoticeMessage>& notice) override;
  void onRecordingAmplitude(double amplitude) override;
  void onConnectState(int64_t state, const std::optional<QVError>& failed) override;
  void onReachbilityChanged(int64_t networkType) override;
  void onSystemEvents(int32_t event) override;
  void onServicePersonVersion(uint64_t version) override;
  void onSoftVersion(const std::string& version, int64_t updateMode, const std::string& desc) override;

  // Calls and meetings: a new one while a call runs is rejected (kChatCallBusyReason) and rings
  // nowhere; else the call screens take it (CallLink): a video call opens the video call
  // screen; a voice call goes to an open random screen when it comes from its matched partner,
  // else to the incoming screen (a ringing outgoing call gives way). An answered call marks the
  // app busy; the events go to the call screens as notifications.
  std::optional<std::string> onIncomingCallReceived(const std::string& callId, const std::string& callerAccount,
                                                    const std::string& callerPhone, const std::string& callerName,
                                                    int64_t callType) override;
  void onCallEvents(const VoIPCall& call) override;
  std::optional<std::string> onGetOfflineCallId() override;
  // The user is asked before a peer's switch to video starts the camera.
  void onSwitchCallMediaTypeRequest(const std::string& callId, int64_t mediaType) override;
  std::optional<std::string> onMeetingCallReceived(const std::string& callId, int64_t callType,
                                                   const foundation::Value& meetingData) override;
  void onReceiveInterphoneMeetingMsg(const std::shared_ptr<QVInterphoneMeetingMsg>& msg) override;
  void onReceiveMultiVoiceMeetingMsg(const std::shared_ptr<QVMultiVoiceMeetingMsg>& msg) override;
  void onReceiveMultiVideoMeetingMsg(const std::shared_ptr<QVMultiVideoMeetingMsg>& msg) override;

  // The conversation open on the chat screen; "" while none is.
  const std::string& sessionId() const { return sessionId_; }
  void setSessionId(std::string sessionId) { sessionId_ = std::move(sessionId); }
  // The last quiet moment of the receive sound; none while the app is in the background.
  std::optional<foundation::Date> preDate() const { return preDate_; }
  void setPreDate(std::optional<foundation::Date> date) { preDate_ = date; }
  // Set when the app goes to the background: a return from there holds the sound back for a
  // moment.
  bool isB2F() const { return isB2F_; }
  void setIsB2F(bool fromBackground) { isB2F_ = fromBackground; }
  uint64_t offlineCount() const { return offlineCount_; }
  void setOfflineCount(uint64_t count) { offlineCount_ = count; }

 private:
  // Text conversion, and the time of receipt unless `keepTime` and the message has one.
  static void prepareReceived(QVMessage& message, bool keepTime);
  // False for a message the conversation already holds: after a crash the service may deliver
  // the last few messages again, and a resend the server took twice comes again under a new id
  // with the same tag; they are neither stored nor announced twice.
  bool storeReceived(const std::shared_ptr<QVMessage>& message);
  // Names the file and fetches it (videos with a thumbnail only when `videosToo`).
  static void fetchAttachment(const std::shared_ptr<QVMessage>& message, bool videosToo);

  media::SystemSoundID receiveSound_ = media::kNoSystemSound;
  bool isB2F_ = false;
  std::string sessionId_;
  std::optional<foundation::Date> preDate_;
  uint64_t offlineCount_ = 0;
};

// The reason a call or meeting call is rejected with while another call runs.
inline constexpr int64_t kChatCallBusyReason = 175486;
// The call type of a video call; any other is a voice call.
inline constexpr int64_t kChatVideoCallType = 1;

// The client version the app was built as: a newer one reported by the service sets the update
// flag. Compared number by number ("5.10.0r" is newer than "5.9.0r").
inline constexpr const char* kChatClientVersion = "5.1.8r";
// Whether `version` is newer, comparing the dot-separated numbers in turn.
bool chatVersionIsNewer(const std::string& version, const std::string& than);
