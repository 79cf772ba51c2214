#pragma once

#include <memory>

#include "KRTiPhoneSDK/QVError.h"
#include "platform/base/object.h"
#include "platform/foundation/value.h"

// Names of the chat's notifications on the app's notification centre. A notification whose
// object is a record (a message, a group notice) carries it as the sender; the send and
// download completions carry their message in the user info's objects under kChatMessageKey.
// An error travels as the value of chatErrorValue.
inline constexpr const char* kNotificationMessageChanged = "KNOTIFICATION_onMesssageChanged";
inline constexpr const char* kNotificationSendMessageCompletion = "KNOTIFICATION_SendMessageCompletion";
inline constexpr const char* kNotificationDownloadMessageCompletion = "KNOTIFICATION_DownloadMessageCompletion";
inline constexpr const char* kNotificationReceiveMessageDelete = "KNOTIFICATION_ReceiveMessageDelete";
inline constexpr const char* kNotificationReceivedGroupNotice = "KNOTIFICATION_onReceivedGroupNotice";
inline constexpr const char* kNotificationConnected = "KNOTIFICATION_onConnected";
inline constexpr const char* kNotificationNetworkChanged = "KNOTIFICATION_onNetworkChanged";
inline constexpr const char* kNotificationSystemEvent = "KNOTIFICATION_onSystemEvent";
inline constexpr const char* kNotificationNeedInputName = "KNOTIFICATION_needInputName";
inline constexpr const char* kNotificationHaveHistoryMessage = "KNOTIFICATION_haveHistoryMessage";
inline constexpr const char* kNotificationHistoryMessageCompletion = "KNOTIFICATION_HistoryMessageCompletion";
inline constexpr const char* kNotificationRecordingAmplitude = "KNOTIFICATION_onRecordingAmplitude";
inline constexpr const char* kNotificationDeleteLocalSessionMessage = "KNotification_DeleteLocalSessionMessage";
inline constexpr const char* kNotificationMainViewDidAppear = "mainviewdidappear";
inline constexpr const char* kNotificationReloadSessionGroup = "KNotice_ReloadSessionGroup";
inline constexpr const char* kNotificationCallEvent = "KNOTIFICATION_onCallEvent";
inline constexpr const char* kNotificationInterphoneMeetingMsg = "KNOTIFICATION_onReceiveInterphoneMeetingMsg";
inline constexpr const char* kNotificationMultiVoiceMeetingMsg = "KNOTIFICATION_onReceiveMultiVoiceMeetingMsg";
inline constexpr const char* kNotificationMultiVideoMeetingMsg = "KNOTIFICATION_onReceiveMultiVideoMeetingMsg";

// User-info keys of the send and download completions: the error's value, and the message
// itself (an object of the user info).
inline constexpr const char* kChatErrorKey = "kerrorkey";
inline constexpr const char* kChatMessageKey = "kmessagekey";

// {"errorCode": n, "errorDescription": text}.
foundation::Value chatErrorValue(const QVError& error);
QVError chatErrorOf(const foundation::Value& value);
