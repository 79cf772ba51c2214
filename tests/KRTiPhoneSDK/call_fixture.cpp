/*
 * Turns call and meeting callbacks into strings and kept objects that a test can compare, and
 * readies a device test for calls. Records are appended in the order the callbacks come. Set-up
 * extends the base fixture with tones and a registered delegate, then empties the service log so
 * that later entries belong to the test body. The helpers place a call and read back the service
 * and play logs.
 */
#include "tests/KRTiPhoneSDK/call_fixture.h"

#include <filesystem>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/format.h"
#include "platform/media/audio_player.h"
#include "platform/media/camera.h"
#include "tests/servicecore/fakes/fake_services.h"

// The answer is whatever ringPath holds at that moment, so a test sets it before the call comes
// in; unset, the answer is empty.
std::optional<std::string> RecordingCallDelegate::onIncomingCallReceived(const std::string& callId,
                                                                         const std::string& account,
                                                                         const std::string& phone,
                                                                         const std::string& name, int64_t callType) {
  incoming.push_back(callId + "|" + account + "|" + phone + "|" + name + "|" + std::to_string(callType));
  return ringPath;
}

void RecordingCallDelegate::onReceiveFrom(const std::string& callId, const std::string& dtmf) {
  others.push_back("dtmf " + callId + " " + dtmf);
}

void RecordingCallDelegate::onCallVideoRatioChanged(const std::string& callId, const std::string& voip,
                                                    bool isConference, int64_t width, int64_t height) {
  others.push_back(foundation::format("ratio %@ %@ %d %lld %lld", callId, voip, isConference, width, height));
}

void RecordingCallDelegate::onSwitchCallMediaTypeRequest(const std::string& callId, int64_t mediaType) {
  others.push_back("switch request " + callId + " " + std::to_string(mediaType));
}

void RecordingCallDelegate::onSwitchCallMediaTypeResponse(const std::string& callId, int64_t mediaType) {
  others.push_back("switch response " + callId + " " + std::to_string(mediaType));
}

std::optional<std::string> RecordingCallDelegate::onMeetingCallReceived(const std::string&, int64_t,
                                                                        const foundation::Value& data) {
  meetingCalls.push_back(data);
  return ringPath;
}

void RecordingCallDelegate::onReceiveInterphoneMeetingMsg(const std::shared_ptr<QVInterphoneMeetingMsg>& msg) {
  notices.push_back("interphone " + std::to_string(msg->type));
  lastInterphoneNotice = msg;
}

void RecordingCallDelegate::onReceiveMultiVoiceMeetingMsg(const std::shared_ptr<QVMultiVoiceMeetingMsg>& msg) {
  notices.push_back("voice " + std::to_string(msg->type));
  lastVoiceNotice = msg;
  // Read inside the callback, since the value may have moved on by the time the test looks. Voice
  // and video notices share this field, so the later one wins; interphone notices leave it alone.
  runningTypeAtNotice = QVShareData::sharedInstance()->runningType();
}

void RecordingCallDelegate::onReceiveMultiVideoMeetingMsg(const std::shared_ptr<QVMultiVideoMeetingMsg>& msg) {
  notices.push_back("video " + std::to_string(msg->type));
  lastVideoNotice = msg;
  runningTypeAtNotice = QVShareData::sharedInstance()->runningType();
}

void CallTest::SetUp() {
  DeviceTest::SetUp();
  for (const char* tone : {"ring.wav", "ringback.wav", "busy.wav"}) {
    // copy_file throws when the target exists, so this relies on the bundle folder the base set-up
    // has just filled without tones.
    std::filesystem::copy_file(std::string(VELQO_SDK_BUNDLE) + "/" + tone, sdkBundle() + "/" + tone);
  }
  media::AudioPlayer::clearPlayLog();
  media::Camera::setAuthorizationForTest(media::Camera::Authorization::Authorized);
  // Has to follow the base set-up, which resets the script.
  FakeCallControl::script.withArguments = true;
  facade().setDelegate(delegate_);
  // Draining the queues before the clear keeps entries logged during start-up out of callLog().
  settle();
  ServiceLog::clear();
}

std::vector<std::string> CallTest::callLog(const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& entry : ServiceLog::entries()) {
    // With position 0, rfind matches only at the start of the entry; an empty prefix keeps every
    // entry.
    if (entry.rfind(prefix, 0) == 0) found.push_back(entry);
  }
  return found;
}

std::vector<std::string> CallTest::tones() const {
  std::vector<std::string> log = media::AudioPlayer::playLog();
  const std::string folder = sdkBundle() + "/";
  for (std::string& entry : log) {
    // An entry of the bundle folder plus "ring.wav" becomes "ring.wav"; one from elsewhere stays
    // whole.
    if (const auto at = entry.find(folder); at != std::string::npos) entry.erase(at, folder.size());
  }
  return log;
}

std::string CallTest::placeCall(int64_t type, const std::string& called) {
  const std::string callId = voip().makeCallWithType(type, called);
  // The proceeding event is raised by hand with the id just returned, and settle() then runs what
  // it queued.
  qvslot::onCallProceeding(callId.c_str());
  settle();
  return callId;
}
