/*
 * Helpers for passing core events to the device object, and the table of functions the core calls.
 * onParseQueue hands work to the current device for parsing, onMainThread posts a finished result
 * to one of its handlers, and coreText turns the core's bytes into valid UTF-8. Queued work holds
 * the device weakly: it neither prolongs the device's life nor runs once the device is gone.
 * qvClientCallbacks ties the core's slots to the qvslot functions.
 */
#include "KRTiPhoneSDK/QVCallbackBridge.h"

#include <memory>

#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/text.h"

namespace qvbridge {

void onParseQueue(std::function<void(QVDevice&)> work) {
  // Without a current device the work is dropped, and the caller is not told.
  const auto device = QVDevice::current();
  if (!device) return;
  // The work is bound to the device current at this moment; one that replaces it later does not
  // receive it.
  device->executeParseLocked([weak = std::weak_ptr<QVDevice>(device), work = std::move(work)] {
    if (const auto current = weak.lock()) work(*current);
  });
}

void onMainThread(QVDevice& device, Handler handler, QVResultDictionary result) {
  // The result moves into the task, so it no longer depends on the caller's data when the main
  // thread gets to it.
  foundation::RunLoop::main().post([weak = device.weakSelf<QVDevice>(), handler, result = std::move(result)] {
    if (const auto current = weak.lock()) (current.get()->*handler)(result);
  });
}

// A null pointer becomes an empty string; a string_view must not be built from null.
std::string coreText(const char* text) { return text ? coreText(std::string_view(text)) : std::string(); }

std::string coreText(std::string_view bytes) {
  if (foundation::text::isValidUtf8(bytes)) return std::string(bytes);
  std::string text;
  // An input byte yields two output bytes at most, so the string need not grow again.
  text.reserve(bytes.size() * 2);
  for (std::size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    // The lead byte's high bits tell the sequence length: 0x41 gives 1, 0xC3 gives 2, 0xE4 gives
    // 3, 0xF0 gives 4. A stray continuation byte such as 0x80 gives 0.
    const std::size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
    // The length is checked against the remaining bytes before the sequence is tested, so a
    // character cut off at the end falls through to the byte-wise path.
    if (length > 0 && length <= bytes.size() - at && foundation::text::isValidUtf8(bytes.substr(at, length))) {
      text.append(bytes.substr(at, length));
      at += length;
      continue;
    }
    // A byte that starts no valid sequence is taken as Latin-1 and written as two bytes: a lone
    // 0xE9 becomes 0xC3 0xA9. ASCII has been copied above, so the first byte is 0xC2 or 0xC3.
    text += static_cast<char>(0xC0 | (lead >> 6));
    text += static_cast<char>(0x80 | (lead & 0x3F));
    // One byte forward, not a whole sequence, so a valid character right after the bad byte is
    // still found.
    ++at;
  }
  return text;
}

}  // namespace qvbridge

// Slot by slot in table order. Slots 18 and 20 stay empty, and 5, 6, 24 and 71 do nothing.
KRTClientCallbacks qvClientCallbacks() {
  // Value-initialized, so a slot not assigned below stays empty instead of holding garbage.
  KRTClientCallbacks t{};
  // The one slot whose handler bears another name; the other qvslot functions match their slot's
  // name, which makes a crossed pair easy to spot.
  t.onTraceText = qvslot::onPrintLog;
  t.onConnect = qvslot::onConnect;
  t.onLogOut = qvslot::onLogOut;
  t.onReportDevice = qvslot::onReportDevice;
  // A function that ignores its arguments keeps the slot filled, unlike the slots left empty.
  t.onAnswerType12 = [](uint32_t, int32_t) {};
  t.onReceivePresence = [](const char*) {};
  t.onSetPersonInfo = qvslot::onSetPersonInfo;
  t.onGetPersonInfo = qvslot::onGetPersonInfo;
  t.onGetUserState = qvslot::onGetUserState;
  t.onGetOnlineMultiDevice = qvslot::onGetOnlineMultiDevice;
  t.onReceiveMultiDeviceState = qvslot::onReceiveMultiDeviceState;
  t.onSendMessage = qvslot::onSendMessage;
  t.onReceiveMessage = qvslot::onReceiveMessage;
  t.onReceiveMessageVersion = qvslot::onReceiveMessageVersion;
  t.onGetMessageVersion = qvslot::onGetMessageVersion;
  t.onSyncMessage = qvslot::onSyncMessage;
  t.onUploadFile = qvslot::onUploadFile;
  t.onDownloadFile = qvslot::onDownloadFile;
  t.onFileTransferProgress = qvslot::onFileTransferProgress;
  t.onReceiveServerEnableTrace = qvslot::onReceiveServerEnableTrace;
  t.onLvsAddress = qvslot::onLvsAddress;
  t.onFileServerAddress = [](const char*, int32_t) {};
  t.onDeleteReadMessage = qvslot::onDeleteReadMessage;
  t.onDismissGroup = qvslot::onDismissGroup;
  t.onQuitGroup = qvslot::onQuitGroup;
  t.onJoinGroup = qvslot::onJoinGroup;
  t.onReplyRequestJoinGroup = qvslot::onReplyRequestJoinGroup;
  t.onInviteJoinGroup = qvslot::onInviteJoinGroup;
  t.onReplyInviteJoinGroup = qvslot::onReplyInviteJoinGroup;
  t.onModifyGroup = qvslot::onModifyGroup;
  t.onDeleteGroupMember = qvslot::onDeleteGroupMember;
  t.onModifyGroupMemberCard = qvslot::onModifyGroupMemberCard;
  t.onForbidMemberSpeakGroup = qvslot::onForbidMemberSpeakGroup;
  t.onSetGroupMessageRule = qvslot::onSetGroupMessageRule;
  t.onSetGroupMemberRole = qvslot::onSetGroupMemberRole;
  t.onCreateGroup = qvslot::onCreateGroup;
  t.onQueryOwnGroup = qvslot::onQueryOwnGroup;
  t.onQueryGroupDetail = qvslot::onQueryGroupDetail;
  t.onSearchPublicGroup = qvslot::onSearchPublicGroup;
  t.onQueryGroupMember = qvslot::onQueryGroupMember;
  t.onQueryGroupMemberCard = qvslot::onQueryGroupMemberCard;
  t.onSendMcmMessage = qvslot::onSendMcmMessage;
  t.onReceiveMcmMessage = qvslot::onReceiveMcmMessage;
  t.onReceiveMcmCmdMessage = qvslot::onReceiveMcmCmdMessage;
  t.onQueryOfflineCall = qvslot::onQueryOfflineCall;
  t.onMakeCallBack = qvslot::onMakeCallBack;
  t.onIncomingCallReceived = qvslot::onIncomingCallReceived;
  t.onCallProceeding = qvslot::onCallProceeding;
  t.onCallAlerting = qvslot::onCallAlerting;
  t.onCallAnswered = qvslot::onCallAnswered;
  t.onCallReleased = qvslot::onCallReleased;
  t.call_dtmfReceived = qvslot::call_dtmfReceived;
  t.onSwitchCallMediaTypeRequest = qvslot::onSwitchCallMediaTypeRequest;
  t.onSwitchCallMediaTypeResponse = qvslot::onSwitchCallMediaTypeResponse;
  t.onRemoteVideoRatio = qvslot::onRemoteVideoRatio;
  t.onRequestConferenceMemberVideo = qvslot::onRequestConferenceMemberVideo;
  t.onCancelConferenceMemberVideo = qvslot::onCancelConferenceMemberVideo;
  t.onReceiveMultimediaMeetingMessage = qvslot::onReceiveMultimediaMeetingMessage;
  t.onCreateMultimediaMeeting = qvslot::onCreateMultimediaMeeting;
  t.onQueryMeetingMembers = qvslot::onQueryMeetingMembers;
  t.onDismissMultiMediaMeeting = qvslot::onDismissMultiMediaMeeting;
  t.onQueryMultiMediaMeetings = qvslot::onQueryMultiMediaMeetings;
  t.onDeleteMemberMultiMediaMeeting = qvslot::onDeleteMemberMultiMediaMeeting;
  t.onInviteJoinMultiMediaMeeting = qvslot::onInviteJoinMultiMediaMeeting;
  t.onCreateInterphoneMeeting = qvslot::onCreateInterphoneMeeting;
  t.onControlInterphoneMic = qvslot::onControlInterphoneMic;
  t.onPublishVideo = qvslot::onPublishVideo;
  t.onUnpublishVideo = qvslot::onUnpublishVideo;
  // Filled with a function that does nothing, like the other ignored events.
  t.unused71 = [](uint32_t, int32_t) {};
  return t;
}
