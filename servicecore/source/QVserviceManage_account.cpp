// The account, presence and call-service requests of the service manager: the own person
// information, someone else's, the online state of other users, the push token, the own devices
// online, calls missed while offline, the two-way call-back and the speed-test result; and the
// answers of the user-state and multi-device queries.

#include <optional>
#include <string>

#include "servicecore/source/QVprotobuf/call/CallRequests.h"
#include "servicecore/source/QVprotobuf/login/IpSpeedResult.pb.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoJson.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoRequests.h"
#include "servicecore/source/QVprotobuf/login/PresenceJson.h"
#include "servicecore/source/QVprotobuf/login/SessionRequests.h"
#include "servicecore/source/QVprotobuf/login/SpeedTest.h"
#include "servicecore/source/QVprotobuf/login/MsgLite.pb.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/common.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// AsynIpSpeedResult puts this type into an envelope it builds itself, because the common request
// path would queue the result at the tail.
constexpr uint32_t kIpSpeedResultType = 5;

}  // namespace

// A record that cannot be filled ends the call before a client number is taken, so the caller's
// clientNo keeps its value and nothing is queued. A return of 0 means that the request is queued,
// not that the service accepted it; the outcome arrives later under the same client number.
int QVserviceManage::AsynSetPersonInfo(uint32_t* clientNo, const char* nickName, int32_t sex,
                                       const char* birth, const char* sign) {
  PersonInfoInner record;
  if (qvproto::fillPersonInfo(record, nickName, sex, birth, sign) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kSetPersonInfoType, &record);
}

int QVserviceManage::AsynGetPersonInfo(uint32_t* clientNo, const char* account) {
  QueryPersonInfoInner record;
  if (qvproto::fillQueryPersonInfo(record, account) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kGetPersonInfoType, &record);
}

// A null or empty account list is refused before the clock is read, so such a call does not use up
// the caller's turn.
int QVserviceManage::AsynGetUserState(uint32_t* clientNo, const char* const* accounts,
                                      int32_t count) {
  if (accounts == nullptr || count <= 0) return qvproto::kArgumentMissing;
  // The service refuses a burst of state queries: the spacing is kept here, and a query that
  // passes counts even when it then cannot be built.
  const int64_t now = GetTimeSeconds();
  // A refused query leaves the stored time alone, so repeated early calls do not push the next
  // permitted moment further away. A gap of exactly kUserStateSpacingSeconds passes, because the
  // comparison is strict.
  if (now - lastUserStateTime_.load() < kUserStateSpacingSeconds) return kErrUserStateTooSoon;
  lastUserStateTime_ = now;
  GetUserStateInner record;
  if (qvproto::fillGetUserState(record, accounts, count) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kGetUserStateType, &record);
}

int QVserviceManage::AsynReportDeviceToken(uint32_t* clientNo, const char* token) {
  AppleDeviceTokenInner record;
  if (qvproto::fillAppleDeviceToken(record, token) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kDeviceTokenType, &record);
}

// The request has no inner record, so its type and client number say everything. The same type
// also arrives as a push: with a client number it is the answer to this call, without one
// HandlePush takes it.
int QVserviceManage::AsynMultiDeviceOnline(uint32_t* clientNo) {
  return PutMsgLiteRequest(clientNo, qvproto::kMultiDeviceType, nullptr);
}

int QVserviceManage::AsynQueryOfflineCall(uint32_t* clientNo, const char* callId) {
  QueryOfflineCall record;
  qvproto::fillQueryOfflineCall(record, callId);
  return PutMsgLiteRequest(clientNo, qvproto::kQueryOfflineCallType, &record);
}

int QVserviceManage::AsynCallBackAction(uint32_t* clientNo, const char* caller,
                                        const char* called, const char* srcSerNum,
                                        const char* destSerNum) {
  CallBackActionInner record;
  if (qvproto::fillCallBackAction(record, caller, called, srcSerNum, destSerNum) != 0) {
    return qvproto::kArgumentMissing;
  }
  return PutMsgLiteRequest(clientNo, qvproto::kCallBackActionType, &record);
}

// The unnamed third parameter is ignored. The network type, port and loss are cast to unsigned, so
// a negative argument would wrap (-1 becomes 4294967295), while the delays are handed on without a
// cast.
int QVserviceManage::AsynIpSpeedResult(uint32_t* clientNo, int32_t networkType, int32_t,
                                       const char* host, int32_t port, int32_t lostPercent,
                                       int32_t avgDelay, int32_t minDelay, int32_t maxDelay) {
  qvproto::SpeedResult result;
  result.networkType = static_cast<uint32_t>(networkType);
  result.host = host;
  result.port = static_cast<uint32_t>(port);
  result.lostPercent = static_cast<uint32_t>(lostPercent);
  result.avgDelay = avgDelay;
  result.minDelay = minDelay;
  result.maxDelay = maxDelay;
  IpSpeedResultInner record;
  qvproto::fillIpSpeedResult(record, result);
  // The number is taken here because the envelope is built here and not in QueueRequest. The
  // caller's clientNo is therefore already set when the coding below fails and nothing is queued.
  const uint32_t number = TakeClientNo(clientNo);
  MsgLiteInner envelope;
  if (qvproto::fillRequestEnvelope(envelope, kIpSpeedResultType, number, &record) != 0) {
    return qvproto::kRecordCodingFailed;
  }
  QV_TRACE("AsynIpSpeedResult,protoclientno=%u \n", number);
  // The result overtakes what waits: it describes the link those requests will take.
  return PutEnvelopeRequest(envelope, QueuePosition::Head);
}

// The lambda holds a reference to the local record. That works because onTextAnswer fills the
// record first and runs the lambda before it returns.
int QVserviceManage::onAsynMultiDeviceOnline(const MsgLiteInner& envelope) {
  MultiDeviceNotifyInner record;
  return onTextAnswer(envelope, record, &QVCoreCallbacks::onGetOnlineMultiDevice,
                      "onAsynMultiDeviceOnline", "jsonString",
                      [&record] { return qvproto::multiDeviceJson(record); });
}

// The payload has more than one possible form, so this handler decodes it itself instead of giving
// onTextAnswer a single record to fill. The callback slot is used on failure too, then with a null
// text.
int QVserviceManage::onAsynGetUserState(const MsgLiteInner& envelope) {
  auto reason = static_cast<int32_t>(envelope.errorcode());
  std::optional<std::string> json;
  // An empty payload with a good code is not an error: the callback gets kAnswerOk and a null
  // text.
  if (reason == kAnswerOk && !envelope.payload().empty()) {
    // The list form, or one user alone, which the service also sends.
    json = qvproto::decodeUserStatesJson(envelope.payload());
    // The server reported success but its payload is unreadable, so the coding error replaces the
    // code; otherwise the caller would see success without a text.
    if (!json) reason = qvproto::kRecordCodingFailed;
  }
  CallTextSlot(&QVCoreCallbacks::onGetUserState, envelope.clientno(), reason, json,
               "onGetUserState", "jsonString");
  return reason;
}
