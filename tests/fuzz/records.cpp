// Answers and pushes of the communication service: an envelope frame whose payload is decoded as
// each record the client takes out of one, and turned into what the client hands up (callback
// JSON, address and maintenance orders, call events).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "servicecore/source/QVprotobuf/call/CallEvent.h"
#include "servicecore/source/QVprotobuf/group/GetGroupDetailResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetGroupMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GetOwnerGroupsResp.pb.h"
#include "servicecore/source/QVprotobuf/group/GroupAnswersJson.h"
#include "servicecore/source/QVprotobuf/group/QueryGroupMemberCardResp.pb.h"
#include "servicecore/source/QVprotobuf/group/SearchGroupsResp.pb.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/IpSpeedTest.pb.h"
#include "servicecore/source/QVprotobuf/login/IpTransfer.pb.h"
#include "servicecore/source/QVprotobuf/login/IpUpdate.pb.h"
#include "servicecore/source/QVprotobuf/login/LogUpload.pb.h"
#include "servicecore/source/QVprotobuf/login/LoginAnswer.h"
#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/MaintenanceOrders.h"
#include "servicecore/source/QVprotobuf/login/McmJson.h"
#include "servicecore/source/QVprotobuf/login/MultiDeviceNotify.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoJson.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoResp.pb.h"
#include "servicecore/source/QVprotobuf/login/PresenceJson.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/PublishPresenceResp.pb.h"
#include "servicecore/source/QVprotobuf/login/PushMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/ReceivedMessages.h"
#include "servicecore/source/QVprotobuf/login/ServerAddress.h"
#include "servicecore/source/QVprotobuf/login/SpeedTest.h"
#include "servicecore/source/QVprotobuf/login/SyncMsgResp.pb.h"
#include "servicecore/source/QVprotobuf/login/UserAuthResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetInterphoneMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingListResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/GetMeetingMembersResp.pb.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingAnswersJson.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingNotice.h"
#include "servicecore/source/QVprotobuf/meeting/SipMessageCmdData.pb.h"

namespace {

// The record decoded from the payload, or nothing when it does not decode.
template <class Record, class Use>
void whenDecoded(std::string_view payload, Use use) {
  // Each call starts from a fresh record, so nothing decoded for one type can leak into the
  // attempt at the next. A nonzero result is an ordinary outcome here: the record is dropped
  // unused and the caller goes on with its next type.
  Record record;
  if (qvproto::decodePayload(record, payload, 0) == 0) use(record);
}

// The protobuf wire format holds field numbers and wire types but no message name, so one payload
// may decode as several of these records. It is therefore offered to each in turn, whatever the
// envelope says it carries. The converters' results are thrown away: what is tested is that
// decoding and converting finish without a crash or a sanitizer report.
void readLoginRecords(std::string_view payload) {
  // The nested policies are passed on without asking whether they are set. A protobuf getter
  // returns the default instance for an unset message, so the converters must cope with empty
  // policies too. The constant given to traceOrder keeps a run repeatable: the same payload leads
  // to the same call each time.
  whenDecoded<UserAuthRespInner>(payload, [](const UserAuthRespInner& record) {
    (void)qvproto::userAuthRespJson(record, "link");
    (void)qvproto::kickoffJson(record);
    (void)qvproto::transferAddresses(record.transferpolicy());
    (void)qvproto::speedTestOrders(record.ipspeedtestpolicy());
    (void)qvproto::traceOrder(record.loguploadpolicy(), 1456797600);
  });
  whenDecoded<PushMsgInner>(payload, [](const PushMsgInner& record) { (void)qvproto::pushMessageJson(record); });
  whenDecoded<SyncMsgRespInner>(payload, [](const SyncMsgRespInner& record) { (void)qvproto::syncMessagesJson(record); });
  // A transfer that arrives by itself goes through addressTransfer, while the policy inside a
  // login answer goes through transferAddresses, so neither line covers the other.
  whenDecoded<IpTransferInner>(payload, [](const IpTransferInner& record) { (void)qvproto::addressTransfer(record); });
  whenDecoded<IpSpeedTestInner>(payload, [](const IpSpeedTestInner& record) { (void)qvproto::speedTestOrders(record); });
  whenDecoded<LogUploadInner>(payload, [](const LogUploadInner& record) { (void)qvproto::traceOrder(record, 1456797600); });
  whenDecoded<IpUpdateInner>(payload, [](const IpUpdateInner& record) { (void)qvproto::serverFileOffer(record); });
  // All three converters get the same record, whichever kind of event it describes, so each must
  // also accept records that fit only the other two.
  whenDecoded<MCMDataInner>(payload, [](const MCMDataInner& record) {
    (void)qvproto::mcmMessageJson(record);
    (void)qvproto::mcmCommandJson(record);
    (void)qvproto::mcmAnswerJson(record);
  });
  whenDecoded<PersonInfoRespInner>(payload, [](const PersonInfoRespInner& record) { (void)qvproto::personInfoJson(record); });
  (void)qvproto::decodeUserStatesJson(payload);
  // This goes through whenDecoded again, unlike decodeUserStatesJson above, which is handed the
  // raw payload and does its own decoding.
  whenDecoded<MultiDeviceNotifyInner>(payload, [](const MultiDeviceNotifyInner& record) { (void)qvproto::multiDeviceJson(record); });
  whenDecoded<PublishPresenceRespInner>(payload, [](const PublishPresenceRespInner& record) { (void)qvproto::presenceJson(record); });
}

// The generic lambdas take their parameter type from whenDecoded, so the record type is named only
// once, in the template argument. A new answer needs one more line here and the header of its
// record.
void readGroupAndMeetingRecords(std::string_view payload) {
  whenDecoded<GetGroupDetailRespInner>(payload, [](const auto& record) { (void)qvproto::groupDetailJson(record); });
  whenDecoded<GetOwnerGroupsRespInner>(payload, [](const auto& record) { (void)qvproto::ownGroupsJson(record); });
  whenDecoded<SearchGroupsRespInner>(payload, [](const auto& record) { (void)qvproto::searchGroupsJson(record); });
  whenDecoded<GetGroupMembersRespInner>(payload, [](const auto& record) { (void)qvproto::groupMembersJson(record); });
  whenDecoded<QueryGroupMemberCardRespInner>(payload, [](const auto& record) { (void)qvproto::memberCardJson(record); });
  whenDecoded<GetMeetingListRespInner>(payload, [](const auto& record) { (void)qvproto::meetingListJson(record); });
  whenDecoded<GetMeetingMembersRespInner>(payload, [](const auto& record) { (void)qvproto::meetingMembersJson(record); });
  whenDecoded<GetInterphoneMembersRespInner>(payload, [](const auto& record) { (void)qvproto::interphoneMembersJson(record); });
  whenDecoded<SipMessageCmdDataInner>(payload, [](const auto& record) { (void)qvproto::meetingNoticeJson(record); });
}

}  // namespace

// An input is a whole envelope frame, not a bare payload, so a seed for one of the records has to
// be wrapped in an envelope first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  MsgLiteInner envelope;
  // The length is passed as a signed 32-bit number, which holds for inputs below 2 GiB. Bytes that
  // are no envelope end the run here, before any record reader.
  if (ProtoFrameBuffer::decodeMessage(&envelope, data, static_cast<int32_t>(size)) != 0) return 0;
  // This is a view into the envelope's own string, so the envelope must stay alive and unchanged
  // until the last reader below has returned.
  const std::string_view payload = envelope.payload();
  readLoginRecords(payload);
  readGroupAndMeetingRecords(payload);
  // The call event does not go through whenDecoded because its decoder also needs the envelope's
  // plainlen, where whenDecoded passes 0. That number comes from the input as well, so it may
  // disagree with the payload: 10 bytes of payload can arrive with a plainlen of 4000.
  CallEventDataInner event;
  (void)qvproto::decodeCallEvent(event, payload, envelope.plainlen());
  return 0;
}
