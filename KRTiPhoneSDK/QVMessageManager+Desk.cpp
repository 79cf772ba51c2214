// Customer-service desk requests of the message manager: every request is one desk event sent
// through the core's sendMcmMessage, kept as a pending record that the answer finishes
// (QVDevice+Desk.cpp).

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVCallBackBlock.h"
#include "KRTiPhoneSDK/QVDeskTexts.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/format.h"
#include "platform/foundation/text.h"
#include "servicecore/source/KRTClient.h"

namespace {

using ErrorCompletion = QVManagerBase::ErrorCompletion;
using OneObjectCompletion = QVManagerBase::OneObjectCompletion;
using TwoObjectCompletion = QVManagerBase::TwoObjectCompletion;

constexpr int64_t kDeskNotLoggedIn = 170003;
constexpr int64_t kDeskTextTooLong = 170001;
// Counted in UTF-16 units, not bytes; a text of exactly 2048 units passes and one of 2049 is
// refused.
constexpr std::size_t kDeskTextMaxLength = 2048;

// Desk events.
constexpr int64_t kDeskStartConsultation = 1;
constexpr int64_t kDeskFinishConsultation = 2;
constexpr int64_t kDeskMessageToDesk = 3;
constexpr int64_t kDeskAgentLogin = 47;
constexpr int64_t kDeskAgentLogout = 49;
constexpr int64_t kDeskMessageToUser = 53;
// Upload kinds of desk media: a user's message to the desk, the desk's to a user.
constexpr int32_t kDeskUploadToDesk = 2;
constexpr int32_t kDeskUploadToUser = 3;
constexpr int64_t kDeskTransferUser = 55;
constexpr int64_t kDeskEnterCallService = 57;
constexpr int64_t kDeskAgentReady = 65;
constexpr int64_t kDeskAgentNotReady = 66;
constexpr int64_t kDeskStartServing = 67;
constexpr int64_t kDeskStopServing = 68;
constexpr int64_t kDeskTransferToQueue = 69;
constexpr int64_t kDeskStartConference = 70;
constexpr int64_t kDeskExitConference = 75;
constexpr int64_t kDeskRejectUser = 81;
constexpr int64_t kDeskForceJoinConference = 87;
constexpr int64_t kDeskForceTransfer = 92;
constexpr int64_t kDeskQueryQueue = 97;
constexpr int64_t kDeskReserve = 100;
constexpr int64_t kDeskCancelReserve = 102;
constexpr int64_t kDeskSessionTimer = 105;
constexpr int64_t kDeskQueryAgent = 112;
constexpr int64_t kDeskServeOnChannel = 114;
constexpr int64_t kDeskForceEndService = 118;
constexpr int64_t kDeskJoinConference = 123;

constexpr const char* kDeskNotLoggedInText = "未登录到云平台";
constexpr const char* kDeskNoUserText = "账号为空";
constexpr const char* kDeskNoAgentText = "坐席号为空";

// What one desk event carries besides its number; empty texts are not sent.
struct DeskEvent {
  // Narrowed to int32_t when sent, so a number passed in by a caller has to fit that range. The
  // field order matters, because the requests below are brace-initialised by position.
  int64_t event = 0;
  std::string account;
  std::string options;  // a JSON object of further values
  std::string customData;
  // Filled only by agentManagerWithType; reservation data and the data of agentStartWithUser go
  // into `customData` instead.
  std::string jsonData;
};

// The pointer leads into `text`, so the string must outlive its use. An empty text becomes null,
// not a pointer to an empty string.
const char* deskTextOrNone(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// The core takes these values in another order than DeskEvent holds them: jsonData comes before
// options and customData. The first null is the slot where sendMCMType passes a message's text,
// which a desk event does not have.
int sendDeskEvent(const DeskEvent& request, uint32_t* clientNo) {
  return KRTClient::sendMcmMessage(clientNo, static_cast<int32_t>(request.event), deskTextOrNone(request.account),
                                   nullptr, nullptr, deskTextOrNone(request.jsonData),
                                   deskTextOrNone(request.options), deskTextOrNone(request.customData));
}

// These overloads let submitDeskEvent pick the record's slot from the completion's type at compile
// time. A further completion type needs its own overload here; agentManagerWithType, with its
// OneIntCompletion, fills its record by hand.
void storeDeskCompletion(QVCallBackBlock& record, const ErrorCompletion& completion) {
  record.setErrorCompletion(completion);
}
void storeDeskCompletion(QVCallBackBlock& record, const OneObjectCompletion& completion) {
  record.setOneObjectCompletion(completion);
}
void storeDeskCompletion(QVCallBackBlock& record, const TwoObjectCompletion& completion) {
  record.setTwoObjectCompletion(completion);
}

// An early failure: 0.5 s later on the calling thread, only when someone waits.
template <class Completion, class... Objects>
void deskFail(QVManagerImplement& manager, const Completion& completion, QVError error, Objects... objects) {
  // Without a completion nothing is scheduled and the error is dropped, so such a caller never
  // learns that a check failed.
  if (!completion) return;
  // The lambda holds copies, because the references given here may be gone when it runs. The
  // objects must match the completion's parameters after the error: one std::any for a
  // OneObjectCompletion, two for a TwoObjectCompletion.
  manager.performBolockDelayOnCurThread([completion, error = std::move(error), objects...] { completion(error, objects...); });
}

QVError deskCheckError(int64_t code, const char* text) {
  QVError error = QVError::errorWithCode(code);
  error.setErrorDescription(text);
  return error;
}

// Sends the event; a pending record (argv1 the event, argv2 as given) when it was taken and
// someone waits, else the core's refusal with `onRefusal`.
template <class Completion, class... Objects>
void submitDeskEvent(QVManagerImplement& manager, const DeskEvent& request, const Completion& completion,
                     std::any argv2, Objects... onRefusal) {
  uint32_t clientNo = 0;
  const int result = sendDeskEvent(request, &clientNo);
  // The event has already gone out here: a missing completion only means that the result is
  // ignored and no record is kept.
  if (!completion) return;
  // Both conditions are needed, since clientNo is the key under which the record is stored: a
  // result of 0 with clientNo 0 takes the refusal path with code 0.
  if (result == 0 && clientNo > 0) {
    auto record = std::make_shared<QVCallBackBlock>();
    record->argv1 = request.event;
    record->argv2 = std::move(argv2);
    storeDeskCompletion(*record, completion);
    QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    return;
  }
  deskFail(manager, completion, QVError::errorWithCode(result), onRefusal...);
}

}  // namespace

// Logged in: else the completion hears 170003 with `objects`.
#define DESK_REQUIRE_LOGIN(completion, ...)                                                     \
  do {                                                                                          \
    const auto facade = device();                                                               \
    if (!facade || !facade->isRegisted()) {                                                     \
      return deskFail(*this, completion, deskCheckError(kDeskNotLoggedIn, kDeskNotLoggedInText) \
                                             __VA_OPT__(, ) __VA_ARGS__);                       \
    }                                                                                           \
  } while (false)

void QVMessageManagerImplement::startConsultationWithOSAccount(const std::string& osAccount, int64_t queueType,
                                                               OneObjectCompletion completion) {
  // The macro holds a return, so nothing below it runs when the device is absent or not
  // registered. Its second argument is the object the completion hears in that case.
  DESK_REQUIRE_LOGIN(completion, std::any(osAccount));
  if (osAccount.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, "服务号为空"), std::any());
  submitDeskEvent(*this, {kDeskStartConsultation, osAccount, qvdesk::queueTypeOptions(queueType), {}, {}}, completion, osAccount,
                  std::any(osAccount));
}

// Needs no login check of its own, because sendMcmMessageWithType does it. The event goes out
// without an account, so nothing in it names the consultation to end.
void QVMessageManagerImplement::finishConsultation(ErrorCompletion completion) {
  sendMcmMessageWithType(kDeskFinishConsultation, std::move(completion));
}

// The common path for events that carry nothing but their number. `event` is not compared with the
// known desk events, so any value reaches the core once logged in.
void QVMessageManagerImplement::sendMcmMessageWithType(int64_t event, ErrorCompletion completion) {
  DESK_REQUIRE_LOGIN(completion);
  submitDeskEvent(*this, {event, {}, {}, {}, {}}, completion, {});
}

// The common path for events that carry only a user's account. Whichever check fails, or if the
// core refuses, the completion hears the account it asked for, so a caller with several requests
// open can tell them apart.
void QVMessageManagerImplement::sendMcmMessageWithTypeAndUserAccount(int64_t event, const std::string& user,
                                                                     OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any(user));
  // The login is checked first: a logged-out caller with an empty user hears 170003 and not
  // kQVErrorEmptyValue.
  if (user.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoUserText), std::any(user));
  submitDeskEvent(*this, {event, user, {}, {}, {}}, completion, user, std::any(user));
}

void QVMessageManagerImplement::agentLoginWithAgentId(const std::string& agentId, int64_t serverCap,
                                                      const std::string& queueType, const foundation::Value& agentInfo,
                                                      ErrorCompletion completion) {
  DESK_REQUIRE_LOGIN(completion);
  if (agentId.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoAgentText));
  // The agent id travels inside the options, not as the account, which stays empty. Only the id is
  // checked here; serverCap, queueType and agentInfo go to agentLoginOptions as given.
  submitDeskEvent(*this, {kDeskAgentLogin, {}, qvdesk::agentLoginOptions(agentId, serverCap, queueType, agentInfo), {}, {}},
                  completion, {});
}

void QVMessageManagerImplement::agentLogoutWithQueueType(int64_t queueType, ErrorCompletion completion) {
  DESK_REQUIRE_LOGIN(completion);
  submitDeskEvent(*this, {kDeskAgentLogout, {}, qvdesk::queueTypeOptions(queueType), {}, {}}, completion, {});
}

void QVMessageManagerImplement::agentReady(ErrorCompletion completion) {
  sendMcmMessageWithType(kDeskAgentReady, std::move(completion));
}

void QVMessageManagerImplement::agentNotReady(ErrorCompletion completion) {
  sendMcmMessageWithType(kDeskAgentNotReady, std::move(completion));
}

// Failures carry an empty object instead of the agent id, and argv2 stays empty too, so neither
// the refusal nor the record names the agent that was asked about.
void QVMessageManagerImplement::agentQueryAgentInfo(const std::string& agentId, OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any());
  if (agentId.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoAgentText), std::any());
  submitDeskEvent(*this, {kDeskQueryAgent, {}, qvdesk::agentIdOptions(agentId), {}, {}}, completion, {}, std::any());
}

// The completion takes two objects, so each failure path passes two empty ones after the error.
// queueType is accepted as it comes, zero and negative numbers included.
void QVMessageManagerImplement::agentQueryQueue(int64_t queueType, TwoObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any(), std::any());
  submitDeskEvent(*this, {kDeskQueryQueue, {}, qvdesk::queueTypeOptions(queueType), {}, {}}, completion, {}, std::any(),
                  std::any());
}

void QVMessageManagerImplement::agentStartWithUser(const std::string& user, const std::string& data,
                                                   OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any(user));
  if (user.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoUserText), std::any(user));
  // `data` is fourth in the braces and so becomes customData, not jsonData; it may be empty and is
  // then left out.
  submitDeskEvent(*this, {kDeskStartServing, user, {}, data, {}}, completion, user, std::any(user));
}

void QVMessageManagerImplement::agentStopWithUser(const std::string& user, OneObjectCompletion completion) {
  sendMcmMessageWithTypeAndUserAccount(kDeskStopServing, user, std::move(completion));
}

void QVMessageManagerImplement::agentRejectWithUser(const std::string& user, OneObjectCompletion completion) {
  sendMcmMessageWithTypeAndUserAccount(kDeskRejectUser, user, std::move(completion));
}

// The object heard on failure depends on the step: empty when logged out or without an agent id,
// the user when the core refuses. `type` is not checked and reaches channelOptions as given.
void QVMessageManagerImplement::agentStartWithUserWithAgentId(const std::string& user, const std::string& agentId,
                                                              const std::string& type, OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any());
  if (user.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoUserText), std::any(user));
  if (agentId.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoAgentText), std::any());
  const std::string options = qvdesk::channelOptions(agentId, type);
  submitDeskEvent(*this, {kDeskServeOnChannel, user, options, {}, {}}, completion, user, std::any(user));
}

void QVMessageManagerImplement::agentTransferUser(const std::string& user, const std::string& toAgentId,
                                                  int64_t queueType, OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any(user));
  if (user.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoUserText), std::any(user));
  if (toAgentId.empty()) {
    return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoAgentText), std::any(user));
  }
  // queueType goes out beside the target agent, not as an alternative to it: toAgentId is required
  // even when a queue is given.
  const std::string options = qvdesk::transferOptions(toAgentId, queueType);
  submitDeskEvent(*this, {kDeskTransferUser, user, options, {}, {}}, completion, user, std::any(user));
}

void QVMessageManagerImplement::agentTransferQueueType(int64_t queueType, const std::string& user,
                                                       OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any(user));
  if (user.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoUserText), std::any(user));
  submitDeskEvent(*this, {kDeskTransferToQueue, user, qvdesk::queueTypeOptions(queueType), {}, {}}, completion, user,
                  std::any(user));
}

void QVMessageManagerImplement::agentForceTransferUser(const std::string& user, const std::string& fromAgentId,
                                                       const std::string& toAgentId, OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any(user));
  if (user.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoUserText), std::any(user));
  // One text serves both ids, so the error does not tell which was missing. Keep the order handed
  // to forceTransferOptions: the agent the user leaves first, the receiving one second.
  if (fromAgentId.empty() || toAgentId.empty()) {
    return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoAgentText), std::any(user));
  }
  const std::string options = qvdesk::forceTransferOptions(fromAgentId, toAgentId);
  submitDeskEvent(*this, {kDeskForceTransfer, user, options, {}, {}}, completion, user, std::any(user));
}

namespace {

// A user and an agent: the user, then the agent id, must be given.
void deskUserAndAgent(QVMessageManagerImplement& manager, bool loggedIn, int64_t event, const std::string& user,
                      const std::string& agentId, const OneObjectCompletion& completion) {
  // The login state comes in as a flag because DESK_REQUIRE_LOGIN uses `*this` and device() and so
  // fits only inside a member.
  if (!loggedIn) return deskFail(manager, completion, deskCheckError(kDeskNotLoggedIn, kDeskNotLoggedInText), std::any(user));
  if (user.empty()) return deskFail(manager, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoUserText), std::any(user));
  if (agentId.empty()) {
    return deskFail(manager, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoAgentText), std::any(user));
  }
  // With user u1 and agent a9, u1 goes out as the account and a9 inside the options; the record
  // keeps u1 alone.
  submitDeskEvent(manager, {event, user, qvdesk::agentIdOptions(agentId), {}, {}}, completion, user, std::any(user));
}

}  // namespace

void QVMessageManagerImplement::agentForceEndServerWithUser(const std::string& user, const std::string& agentId,
                                                            OneObjectCompletion completion) {
  const auto facade = device();
  // The facade is tested before isRegisted() is called on it, so an absent device counts as logged
  // out.
  deskUserAndAgent(*this, facade && facade->isRegisted(), kDeskForceEndService, user, agentId, completion);
}

void QVMessageManagerImplement::agentStartConfWithUser(const std::string& user, const std::string& agentId,
                                                       OneObjectCompletion completion) {
  const auto facade = device();
  deskUserAndAgent(*this, facade && facade->isRegisted(), kDeskStartConference, user, agentId, completion);
}

void QVMessageManagerImplement::agentJoinConfWithUser(const std::string& user, OneObjectCompletion completion) {
  sendMcmMessageWithTypeAndUserAccount(kDeskJoinConference, user, std::move(completion));
}

void QVMessageManagerImplement::agentForceJoinConfWithUser(const std::string& user, OneObjectCompletion completion) {
  sendMcmMessageWithTypeAndUserAccount(kDeskForceJoinConference, user, std::move(completion));
}

void QVMessageManagerImplement::agentExitConfWithUser(const std::string& user, OneObjectCompletion completion) {
  sendMcmMessageWithTypeAndUserAccount(kDeskExitConference, user, std::move(completion));
}

// No duration goes along: the event and the user are all that is sent.
void QVMessageManagerImplement::agentStartSessionTimerWithUser(const std::string& user,
                                                               OneObjectCompletion completion) {
  sendMcmMessageWithTypeAndUserAccount(kDeskSessionTimer, user, std::move(completion));
}

void QVMessageManagerImplement::agentEnterCallServiceWithUser(const std::string& user,
                                                              const std::optional<std::string>& phone,
                                                              OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any(user));
  if (user.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, kDeskNoUserText), std::any(user));
  // An absent phone is not refused; phoneOptions receives the optional as it is and decides what
  // an absent number turns into.
  const std::string options = qvdesk::phoneOptions(phone);
  submitDeskEvent(*this, {kDeskEnterCallService, user, options, {}, {}}, completion, user, std::any(user));
}

// `user` is neither checked nor sent: the event carries just the key type and word, as customData.
// The user is kept in argv2 and handed back if the core refuses, while failed checks hand back an
// empty object.
void QVMessageManagerImplement::agentReservedForUserService(const std::string& user, const std::string& keyType,
                                                            const std::string& keyWord,
                                                            OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any());
  if (keyType.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, "关键字类型为空"), std::any());
  if (keyWord.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, "关键字内容为空"), std::any());
  submitDeskEvent(*this, {kDeskReserve, {}, {}, qvdesk::reservationData(keyType, keyWord), {}}, completion, user,
                  std::any(user));
}

void QVMessageManagerImplement::agentCancelReservedForUserService(const std::string& user, const std::string& keyType,
                                                                  const std::string& keyWord,
                                                                  OneObjectCompletion completion) {
  DESK_REQUIRE_LOGIN(completion, std::any());
  if (keyType.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, "关键字类型为空"), std::any());
  if (keyWord.empty()) return deskFail(*this, completion, deskCheckError(kQVErrorEmptyValue, "关键字内容为空"), std::any());
  // In contrast to agentReservedForUserService, the user goes out here, put into the options
  // through agentIdOptions.
  submitDeskEvent(*this, {kDeskCancelReserve, {}, qvdesk::agentIdOptions(user), qvdesk::reservationData(keyType, keyWord), {}},
                  completion, user, std::any(user));
}

void QVMessageManagerImplement::agentManagerWithType(int64_t type, const std::string& agentId,
                                                     const std::string& userAccount, int64_t ccsType,
                                                     const std::string& data, OneIntCompletion completion) {
  // Any event, logged in or not: the core decides.
  const std::string options = qvdesk::managerOptions(agentId, ccsType);
  // Repeats the steps of submitDeskEvent because the completion takes an integer and a refusal
  // gets its own text; a change to the acceptance rule has to be made in both places.
  uint32_t clientNo = 0;
  const int result = sendDeskEvent({type, userAccount, options, {}, data}, &clientNo);
  if (!completion) return;
  if (result == 0 && clientNo > 0) {
    auto record = std::make_shared<QVCallBackBlock>();
    record->argv1 = type;
    record->setOneIntCompletion(completion);
    QVShareData::sharedInstance()->setCallback(std::move(record), clientNo);
    return;
  }
  // Its own refusal text.
  QVError error = QVError::errorWithCode(result);
  error.setErrorDescription("发送消息失败,确认已经登录");
  deskFail(*this, completion, std::move(error), type);
}

std::string QVMessageManagerImplement::sendToDeskMessage(const std::shared_ptr<QVMessage>& message,
                                                         std::weak_ptr<QVProgressDelegate> progress,
                                                         DeskSendCompletion completion) {
  return sendMCMType(kDeskMessageToDesk, message, std::move(progress), std::move(completion));
}

std::string QVMessageManagerImplement::sendToUserMessage(const std::shared_ptr<QVMessage>& message,
                                                         std::weak_ptr<QVProgressDelegate> progress,
                                                         DeskSendCompletion completion) {
  return sendMCMType(kDeskMessageToUser, message, std::move(progress), std::move(completion));
}

// Runs in order: the null check, beginSend, then a branch by kind of body. Text goes straight to
// the core, files go through uploadMessageFile, and anything else is refused. The result is the
// message id when the send is taken, otherwise whatever failSend returns.
std::string QVMessageManagerImplement::sendMCMType(int64_t event, const std::shared_ptr<QVMessage>& message,
                                                   std::weak_ptr<QVProgressDelegate> progress,
                                                   DeskSendCompletion completion) {
  // Returns an empty id, and the completion is not called.
  if (!message) return {};
  // This shared pointer keeps the body alive for the whole call; `text` and `file` below are
  // references into it.
  const std::shared_ptr<QVMessageBody> body = message->messageBody();
  // An absent body counts as type 0, which no branch matches, so once past beginSend it ends at
  // the wrong-type refusal at the bottom.
  const int64_t bodyType = body ? body->messageBodyType() : 0;
  auto fail = [&](QVError error, bool withMessage = true) {
    return failSend(message, completion, std::move(error), withMessage);
  };
  // A filled optional is the refusal, and an empty one lets the send go on. This runs before the
  // content is checked, so its errors win over those about text length or file path.
  if (auto refusal = beginSend(message)) return fail(std::move(*refusal));
  const auto facade = device();

  if (bodyType == kQVMessageBodyText) {
    // The cast relies on the reported type: a body that returns kQVMessageBodyText without being a
    // QVTextMessageBody makes it throw std::bad_cast.
    const std::string& text = dynamic_cast<const QVTextMessageBody&>(*body).text();
    // A character outside the Basic Multilingual Plane takes two UTF-16 units, so 1024 of them
    // make 2048 and pass, while one more makes 2050 and is refused. An empty text is not refused
    // here.
    if (foundation::text::utf16Length(text) > kDeskTextMaxLength) {
      return fail(deskCheckError(kDeskTextTooLong, "发送文本内容超过2048字符"));
    }
    uint32_t clientNo = 0;
    // Calls the core directly because sendDeskEvent always leaves the text slot null. Recipient
    // and text are passed even when empty, as pointers to empty strings.
    const int result = KRTClient::sendMcmMessage(&clientNo, static_cast<int32_t>(event), message->to().c_str(),
                                                 text.c_str(), nullptr, nullptr, nullptr, nullptr);
    if (result == 0 && clientNo > 0) {
      if (completion) {
        QVShareData::sharedInstance()->setCallback(messageRecord(message, completion), clientNo);
        // The id joins the linker id and the client number with a bar: abc and 7 give abc|7.
        message->setMessageId(foundation::format("%@|%d", facade->linkerid(), clientNo));
      }
      return message->messageId();
    }
    QVError refused = QVError::errorWithCode(result);
    refused.setErrorDescription(foundation::format("发送消息失败,%d|%d", result, clientNo));
    return fail(std::move(refused));
  }

  if (bodyType == kQVMessageBodyVoice || bodyType == kQVMessageBodyVideo || bodyType == kQVMessageBodyImage ||
      bodyType == kQVMessageBodyFile) {
    const auto& file = dynamic_cast<const QVFileMessageBody&>(*body);
    // Only an empty path is caught here, not a missing file. This is the one failure that passes
    // false for withMessage to failSend.
    if (file.localPath().empty()) return fail(deskCheckError(kQVErrorEmptyValue, "文件路径为空"), false);
    // A desk file always goes compressed, whatever the body says; no user data rides along.
    uint32_t clientNo = 0;
    // Any event other than kDeskMessageToDesk is uploaded as the desk's message to a user, so a
    // new media event needs a look here.
    const int32_t uploadKind = event == kDeskMessageToDesk ? kDeskUploadToDesk : kDeskUploadToUser;
    // `progress` is moved but `completion` is not: `fail` holds a reference to it and still needs
    // it if the upload is refused.
    const int result =
        uploadMessageFile(message, file, bodyType, "", uploadKind, std::move(progress), completion, clientNo);
    if (result == 0 && clientNo > 0) return message->messageId();
    QVError refused = QVError::errorWithCode(result);
    refused.setErrorDescription(foundation::format("发送消息失败,%d|%d", result, clientNo));
    return fail(std::move(refused));
  }
  // A location has no text of its own, and the desk takes contents as text: it is refused with
  // every other kind.
  return fail(deskCheckError(kQVErrorWrongType, "确认传入的类型是否正确"));
}

#undef DESK_REQUIRE_LOGIN
