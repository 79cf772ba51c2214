// The multimedia-meeting and interphone requests of the service manager and the meeting answers
// that carry data. The media of a meeting is the call layer's; these only manage the meeting on
// the server.

#include <optional>
#include <string>

#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVprotobuf/meeting/ControlInterphoneMicResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateInterphoneResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/CreateMultimediaMeetingResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/InterphoneRequests.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingAnswersJson.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingQueryRequests.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingRoomRequests.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore_trace.h"

// Turns meeting and interphone calls into queued server requests, and turns the server's answers
// into one text for the application's callback. On the way out, a fill function writes the
// arguments into a protobuf record, which goes to PutMsgLiteRequest with its wire type. Where the
// fill function reports a failure, the method returns kArgumentMissing before clientNo is handed
// on, so nothing is queued. On the way back, an answer method gives onTextAnswer an empty record,
// a callback member and a lambda that draws the text from that record. The lambda therefore only
// makes sense once the record has been filled.
int QVserviceManage::AsynCreateMultimediaMeeting(uint32_t* clientNo, int32_t meetingType,
                                                 const char* meetingName, const char* password,
                                                 const char* keywords, int32_t voiceMod,
                                                 int32_t square, bool autoClose, bool autoDelete) {
  CreateMultimediaMeetingInner record;
  if (qvproto::fillCreateMultimediaMeeting(record, meetingType, meetingName, password, keywords,
                                           voiceMod, square, autoClose, autoDelete) != 0) {
    return qvproto::kArgumentMissing;
  }
  // The record is a local, so its address is good only until this method returns; the call must be
  // finished with it by then.
  return PutMsgLiteRequest(clientNo, qvproto::kCreateMultimediaMeetingType, &record);
}

int QVserviceManage::AsynQueryMultiMeetingMembers(uint32_t* clientNo, int32_t meetingType,
                                                  const char* meetingNo) {
  GetMeetingMembersInner record;
  if (qvproto::fillGetMeetingMembers(record, meetingType, meetingNo) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kGetMeetingMembersType, &record);
}

// Only a meeting number is needed here, with no meeting type, because interphones have their own
// record and wire type apart from the multimedia meetings.
int QVserviceManage::AsynQueryInterphoneMembers(uint32_t* clientNo, const char* meetingNo) {
  GetInterphoneMembersInner record;
  if (qvproto::fillGetInterphoneMembers(record, meetingNo) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kGetInterphoneMembersType, &record);
}

int QVserviceManage::AsynDismissMultimediaMeeting(uint32_t* clientNo, int32_t meetingType,
                                                  const char* meetingNo) {
  DismissMultimediaMeetingInner record;
  if (qvproto::fillDismissMultimediaMeeting(record, meetingType, meetingNo) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kDismissMultimediaMeetingType, &record);
}

int QVserviceManage::AsynQueryMultiMediaMeetings(uint32_t* clientNo, int32_t meetingType,
                                                 const char* keywords) {
  GetMeetingListInner record;
  // Unlike the neighbouring requests, this one has no refusal path: whatever meetingType and
  // keywords hold, the record goes on to be queued.
  qvproto::fillGetMeetingList(record, meetingType, keywords);
  return PutMsgLiteRequest(clientNo, qvproto::kGetMeetingListType, &record);
}

// The two flags stand side by side with the same type, so swapping them at a call site compiles
// without a warning; they reach the fill function in the order given here.
int QVserviceManage::AsynInviteJoinChatRoom(uint32_t* clientNo, const char* meetingNo,
                                            const char* membersJson, bool first, bool second,
                                            const char* userData) {
  InviteJoinChatRoomInner record;
  if (qvproto::fillInviteJoinChatRoom(record, meetingNo, membersJson, first, second, userData) !=
      0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kInviteJoinChatRoomType, &record);
}

int QVserviceManage::AsynDeleteMultimediaMeetingMember(uint32_t* clientNo, int32_t meetingType,
                                                       const char* meetingNo, const char* member,
                                                       bool isVoIP) {
  DeleteMultimediaMeetingMemberInner record;
  if (qvproto::fillDeleteMultimediaMeetingMember(record, meetingType, meetingNo, member, isVoIP) !=
      0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kDeleteMultimediaMeetingMemberType, &record);
}

// The member array carries no length of its own, so count must not exceed the number of entries
// that members points to.
int QVserviceManage::AsynCreateInterphone(uint32_t* clientNo, const char* const* members,
                                          int32_t count) {
  CreateInterphoneInner record;
  if (qvproto::fillCreateInterphone(record, members, count) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kCreateInterphoneType, &record);
}

// Both values of take go out under the same wire type; the flag is handed to the fill function and
// does not select a different request.
int QVserviceManage::AsynControlInterphoneMic(uint32_t* clientNo, bool take,
                                              const char* interphoneId) {
  ControlInterphoneMicInner record;
  if (qvproto::fillControlInterphoneMic(record, take, interphoneId) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kControlInterphoneMicType, &record);
}

// The caller chooses the wire type here, where the other requests use a fixed constant. The value
// is not passed to the fill function; it only becomes the type given to PutMsgLiteRequest. The
// cast keeps the bits, so a negative argument turns into a large number: -1 becomes 4294967295.
int QVserviceManage::AsynPublishVideo(uint32_t* clientNo, const char* meetingNo, int32_t type) {
  PublishVideoInner record;
  if (qvproto::fillPublishVideo(record, meetingNo) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, static_cast<uint32_t>(type), &record);
}

namespace {

// The answer's one text field, when present.
template <typename Record, typename Field>
std::optional<std::string> presentText(const Record& record, Field field,
                                       bool (Record::*has)() const) {
  // Presence is asked first because a protobuf getter for an unset text field returns its default,
  // usually an empty string. That keeps two cases apart: an absent field gives nullopt, while a
  // field sent empty gives a present but empty string.
  if (!(record.*has)()) return std::nullopt;
  return (record.*field)();
}

// The list answers also leave their JSON under the manager's own file.
void traceMeetingList(const char* handler, const MsgLiteInner& envelope,
                      const std::optional<std::string>& json) {
  // Without JSON there is nothing to print, and the return also keeps the dereference below from
  // touching an empty optional.
  if (!json) return;
  QV_TRACE("%s,tcpMsgIdOut=%u,reason=%d,jsonstr=%s \n", handler, envelope.clientno(),
           static_cast<int32_t>(envelope.errorcode()), json->c_str());
}

}  // namespace

int QVserviceManage::onAsynCreateMultimediaMeeting(const MsgLiteInner& envelope) {
  // The record must be declared outside the lambda, which captures it by reference: onTextAnswer
  // receives the same object, and the lambda reads its field from there. The lambda must not be
  // kept beyond this call, since the record ends with it.
  CreateMultimediaMeetingRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onCreateMultimediaMeeting,
                      "onCreateMultimediaMeeting", "meetingid", [&record] {
                        return presentText(record, &CreateMultimediaMeetingRespInner::meetingid,
                                           &CreateMultimediaMeetingRespInner::has_meetingid);
                      });
}

// The id comes from the interphoneid field, but it is passed on under the label "meetingid", the
// same one the multimedia meeting answer uses. Anyone searching the trace by label will find both
// kinds of answer.
int QVserviceManage::onAsynCreateInterphone(const MsgLiteInner& envelope) {
  CreateInterphoneRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onCreateInterphoneMeeting,
                      "onCreateInterphoneMeeting", "meetingid", [&record] {
                        return presentText(record, &CreateInterphoneRespInner::interphoneid,
                                           &CreateInterphoneRespInner::has_interphoneid);
                      });
}

// The text is the record's controller field. The two null pointers stand where the other answers
// pass a handler name and a text label, so onTextAnswer has to accept null for both.
int QVserviceManage::onAsynControlInterphoneMic(const MsgLiteInner& envelope) {
  ControlInterphoneMicRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onControlInterphoneMic, nullptr, nullptr,
                      [&record] {
                        return presentText(record, &ControlInterphoneMicRespInner::controller,
                                           &ControlInterphoneMicRespInner::has_controller);
                      });
}

// The list is built and traced inside the lambda, so both happen only when onTextAnswer asks for
// the text. Moving the conversion ahead of the call would read a record that is still empty. The
// capture takes in the envelope as well, because the trace prints its client number and error
// code.
int QVserviceManage::onAsynQueryMultiMediaMeetings(const MsgLiteInner& envelope) {
  GetMeetingListRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onQueryMultiMediaMeetings,
                      "onQueryMultiMediaMeetings", "jsonString", [&] {
                        auto json = qvproto::meetingListJson(record);
                        traceMeetingList("onAsynQueryMultiMediaMeetings", envelope, json);
                        return json;
                      });
}

// Three similar names are in play: the callback member is onQueryMeetingMembers, onTextAnswer is
// given "onQueryMultiMeetingMembers", and the extra trace line uses this method's own name.
// Changing one does not change the others.
int QVserviceManage::onAsynQueryMultiMeetingMembers(const MsgLiteInner& envelope) {
  GetMeetingMembersRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onQueryMeetingMembers,
                      "onQueryMultiMeetingMembers", "jsonString", [&] {
                        auto json = qvproto::meetingMembersJson(record);
                        traceMeetingList("onAsynQueryMultiMeetingMembers", envelope, json);
                        return json;
                      });
}

int QVserviceManage::onAsynQueryInterphoneMembers(const MsgLiteInner& envelope) {
  GetInterphoneMembersRespInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onQueryInterphoneMembers,
                      "onQueryInterphoneMembers", "jsonString", [&] {
                        // An empty optional from the conversion passes through unchanged:
                        // traceMeetingList prints nothing for it, and onTextAnswer receives it as
                        // the missing text.
                        auto json = qvproto::interphoneMembersJson(record);
                        traceMeetingList("onAsynQueryInterphoneMembers", envelope, json);
                        return json;
                      });
}
