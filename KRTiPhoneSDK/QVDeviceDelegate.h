#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVError.h"
#include "KRTiPhoneSDK/QVMeetingModels.h"
#include "KRTiPhoneSDK/VoIPCall.h"
#include "platform/foundation/value.h"

class QVGroupNoticeMessage;
class QVMcmCmdMessage;
class QVMessage;
class QVMessageDeleteNotifyMsg;
class QVMultiDeviceState;

// Connect states of onConnectState.
inline constexpr int64_t kQVConnectStateConnected = 0;
inline constexpr int64_t kQVConnectStateConnecting = 1;
inline constexpr int64_t kQVConnectStateFailed = 2;

// What the communication client reports to the app. Every operation is optional: the defaults
// do nothing, and the client calls an operation only while a delegate is set. The parts follow
// the client's areas; each area's work adds its operations to its part.

class QVDelegateBase {
 public:
  virtual ~QVDelegateBase() = default;
  // Every connect report that no login completion takes: connecting (100), connected (200),
  // a failure or a kick-off (175004). Main thread.
  virtual void onConnected(const QVError& /*error*/) {}
  // kQVConnectStateConnected or ...Connecting without an error, ...Failed with it. Main thread.
  virtual void onConnectState(int64_t /*state*/, const std::optional<QVError>& /*failed*/) {}
  // The server's person-info version, after each successful login. Main thread.
  virtual void onServicePersonVersion(uint64_t /*version*/) {}
};

// Network changes.
class QVNetworkDelegate : public virtual QVDelegateBase {
 public:
  // The network type after a reachability change: 0 none, 1 Wi-Fi, 2 4G, 3 3G, 4 2G. Main
  // thread.
  virtual void onReachbilityChanged(int64_t /*networkType*/) {}
};

// Chat messages.
class QVChatDelegate : public virtual QVDelegateBase {
 public:
  // At login: how many messages arrived while offline (0 when none). Parse queue.
  virtual void onOfflineMessageCount(uint64_t /*count*/) {}
  // At login: how many of them to fetch: negative all, 0 none, n the newest n. Parse queue.
  virtual int64_t onGetOfflineMessage() { return -1; }
  // A chat message, in version order; while the offline history is fetched its messages come
  // as offline ones, then the completion (always true) once. Main thread.
  virtual void onReceiveMessage(const std::shared_ptr<QVMessage>& /*message*/) {}
  virtual void onReceiveOfflineMessage(const std::shared_ptr<QVMessage>& /*message*/) {}
  virtual void onReceiveOfflineCompletion(bool /*done*/) {}
  // The peer deleted a message. Main thread.
  virtual void onReceiveMessageNotify(const std::shared_ptr<QVMessageDeleteNotifyMsg>& /*notice*/) {}
  // The smoothed level (about 0-1) of the voice clip being recorded, every 10 ms. Main thread.
  virtual void onRecordingAmplitude(double /*amplitude*/) {}
};

// Group notices.
class QVGroupDelegate : public virtual QVDelegateBase {
 public:
  // A group event (a join request, an invitation, a member joined or left, the group changed
  // or was dismissed, a role changed). Main thread.
  virtual void onReceiveGroupNoticeMessage(const std::shared_ptr<QVGroupNoticeMessage>& /*notice*/) {}
};

class QVMessageDelegate : public QVChatDelegate, public QVGroupDelegate {};

// The customer-service desk. Main thread.
class QVDeskDelegate : public virtual QVDelegateBase {
 public:
  // A message from the desk (or, on the desk side, from a user).
  virtual void onReceiveDeskMessage(const std::shared_ptr<QVMessage>& /*message*/) {}
  // A desk command notice (agent and queue events).
  virtual void onReceiveMcmCmdMessage(const std::shared_ptr<QVMcmCmdMessage>& /*command*/) {}
};

// VoIP calls. Main thread, except where noted. Methods that return a path return the sound
// to play, or null for the client's own.
class QVVoIPCallDelegate : public virtual QVDelegateBase {
 public:
  // After a login whose answer says a call came while offline: its call id, if the app has
  // one. Parse queue.
  virtual std::optional<std::string> onGetOfflineCallId() { return std::nullopt; }
  // A new incoming call that is not a meeting call: the ring to play.
  virtual std::optional<std::string> onIncomingCallReceived(const std::string& /*callId*/,
                                                            const std::string& /*callerAccount*/,
                                                            const std::string& /*callerPhone*/,
                                                            const std::string& /*callerName*/,
                                                            int64_t /*callType*/) {
    return std::nullopt;
  }
  // Every state change of a call, and the VoIP manager's early failures.
  virtual void onCallEvents(const VoIPCall& /*call*/) {}
  virtual void onReceiveFrom(const std::string& /*callId*/, const std::string& /*dtmf*/) {}
  virtual void onCallVideoRatioChanged(const std::string& /*callId*/, const std::string& /*voip*/,
                                       bool /*isConfrence*/, int64_t /*width*/, int64_t /*height*/) {}
  virtual void onSwitchCallMediaTypeRequest(const std::string& /*callId*/, int64_t /*mediaType*/) {}
  virtual void onSwitchCallMediaTypeResponse(const std::string& /*callId*/, int64_t /*mediaType*/) {}
  // An outgoing call is proceeding: the ring-back to play.
  virtual std::optional<std::string> onGetRingBackWavPath(const VoIPCall& /*call*/) { return std::nullopt; }
  // A call failed as busy: the busy tone to play.
  virtual std::optional<std::string> onGetBusyWavPath(const VoIPCall& /*call*/) { return std::nullopt; }
};

// Keys of the meeting-call data of onMeetingCallReceived.
inline constexpr const char* kQVMeetingCallerAccount = "QVMeetingDelegate_CallerAccount";
inline constexpr const char* kQVMeetingCallerPhone = "QVMeetingDelegate_CallerPhone";
inline constexpr const char* kQVMeetingCallerName = "QVMeetingDelegate_CallerName";
inline constexpr const char* kQVMeetingCallerConfId = "QVMeetingDelegate_CallerConfId";
inline constexpr const char* kQVMeetingCallerConfType = "QVMeetingDelegate_CallerConfType";

// Meetings. Main thread.
class QVMeetingDelegate : public virtual QVDelegateBase {
 public:
  // An incoming call that invites to a meeting: the ring to play.
  virtual std::optional<std::string> onMeetingCallReceived(const std::string& /*callId*/, int64_t /*callType*/,
                                                           const foundation::Value& /*meetingData*/) {
    return std::nullopt;
  }
  virtual void onReceiveInterphoneMeetingMsg(const std::shared_ptr<QVInterphoneMeetingMsg>& /*msg*/) {}
  virtual void onReceiveMultiVoiceMeetingMsg(const std::shared_ptr<QVMultiVoiceMeetingMsg>& /*msg*/) {}
  virtual void onReceiveMultiVideoMeetingMsg(const std::shared_ptr<QVMultiVideoMeetingMsg>& /*msg*/) {}
};

// The phone's own calls.
class QVSystemDelegate : public virtual QVDelegateBase {
 public:
  // 1 a phone call is being dialled, 2 one is coming in or connected, 3 one ended. Called on a
  // background queue: the app moves to the main thread itself.
  virtual void onSystemEvents(int32_t /*event*/) {}
};

class QVDeviceDelegate : public QVNetworkDelegate,
                         public QVMessageDelegate,
                         public QVDeskDelegate,
                         public QVVoIPCallDelegate,
                         public QVMeetingDelegate,
                         public QVSystemDelegate {
 public:
  // A newer app version exists: its version, update mode and text. Main thread.
  virtual void onSoftVersion(const std::string& /*version*/, int64_t /*updateMode*/, const std::string& /*desc*/) {}
  // The own devices online changed. Main thread.
  virtual void onReceiveMultiDeviceState(const std::vector<std::shared_ptr<QVMultiDeviceState>>& /*devices*/) {}
};
