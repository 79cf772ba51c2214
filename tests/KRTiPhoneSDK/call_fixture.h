#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KRTiPhoneSDK/QVDeviceDelegate.h"
#include "KRTiPhoneSDK/QVMeetingManagerImplement.h"
#include "KRTiPhoneSDK/QVVoIPManagerImplement.h"
#include "tests/KRTiPhoneSDK/device_fixture.h"

// What the app's delegate was told about calls and meetings, in order.
class RecordingCallDelegate : public QVDeviceDelegate {
 public:
  std::vector<VoIPCall> events;
  std::vector<std::string> incoming;  // "id|account|phone|name|type"
  std::vector<foundation::Value> meetingCalls;
  std::vector<std::string> others;  // DTMF, switches, video ratio, as texts
  std::vector<std::string> notices;  // "<class> <type>"
  std::shared_ptr<QVMultiVoiceMeetingMsg> lastVoiceNotice;
  std::shared_ptr<QVMultiVideoMeetingMsg> lastVideoNotice;
  std::shared_ptr<QVInterphoneMeetingMsg> lastInterphoneNotice;
  std::optional<std::string> ringPath;  // what the ring questions answer
  uint64_t runningTypeAtNotice = 99;

  std::optional<std::string> onIncomingCallReceived(const std::string& callId, const std::string& account,
                                                    const std::string& phone, const std::string& name,
                                                    int64_t callType) override;
  void onCallEvents(const VoIPCall& call) override { events.push_back(call); }
  void onReceiveFrom(const std::string& callId, const std::string& dtmf) override;
  void onCallVideoRatioChanged(const std::string& callId, const std::string& voip, bool isConference, int64_t width,
                               int64_t height) override;
  void onSwitchCallMediaTypeRequest(const std::string& callId, int64_t mediaType) override;
  void onSwitchCallMediaTypeResponse(const std::string& callId, int64_t mediaType) override;
  std::optional<std::string> onMeetingCallReceived(const std::string& callId, int64_t callType,
                                                   const foundation::Value& data) override;
  void onReceiveInterphoneMeetingMsg(const std::shared_ptr<QVInterphoneMeetingMsg>& msg) override;
  void onReceiveMultiVoiceMeetingMsg(const std::shared_ptr<QVMultiVoiceMeetingMsg>& msg) override;
  void onReceiveMultiVideoMeetingMsg(const std::shared_ptr<QVMultiVideoMeetingMsg>& msg) override;
};

// A facade test with the SDK bundle's tones, the fake call control logging arguments and a
// recording delegate set.
class CallTest : public DeviceTest {
 protected:
  void SetUp() override;

  QVVoIPManagerImplement& voip() { return *facade().VoIPManagerImp(); }
  QVMeetingManagerImplement& meetings() { return *facade().meetingManagerImp(); }
  // Runs what a core event queued: the parse queue, then the main loop.
  void settle() { h().runUntilIdle(); }
  // The fake call control's log entries that begin with `prefix`.
  static std::vector<std::string> callLog(const std::string& prefix = "call:");
  // The play log with the bundle's folder left out.
  std::vector<std::string> tones() const;
  // An outgoing call placed through the manager, past its proceeding event.
  std::string placeCall(int64_t type = 0, const std::string& called = "bob");

  std::shared_ptr<RecordingCallDelegate> delegate_ = std::make_shared<RecordingCallDelegate>();
};
