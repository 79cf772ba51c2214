// Customer-service desk events: answers to desk requests, messages the desk pushes, and desk
// command notices.

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVIncomingBody.h"
#include "KRTiPhoneSDK/QVManagerImplement.h"
#include "KRTiPhoneSDK/QVMcmCmdMessage.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/base/run_loop.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "servicecore/source/qverrors.h"

namespace {

// How long an answered desk request stays findable.
constexpr double kDeskRecordKeptSeconds = 30.0;

// Which completion an answer finishes, by the request's event.
enum class DeskAnswerKind { Account, Plain, QueueQuery, AgentQuery, None };

// An event without a case here becomes None, and by then onMCMMessageSendReport has already taken
// the completions off the record, so the requester hears nothing. A new request event therefore
// needs a case, unless its record carries a one-int completion, which is served without this
// table. Event 97, for example, finishes through the two-object completion.
DeskAnswerKind deskAnswerKind(int64_t event) {
  switch (event) {
    case 1: case 55: case 57: case 67: case 68: case 69: case 70: case 75: case 81: case 87: case 92: case 100:
    case 102: case 105: case 114: case 118: case 123:
      return DeskAnswerKind::Account;
    case 2: case 47: case 49: case 65: case 66:
      return DeskAnswerKind::Plain;
    case 97:
      return DeskAnswerKind::QueueQuery;
    case 112:
      return DeskAnswerKind::AgentQuery;
    default:
      return DeskAnswerKind::None;
  }
}

// A count of a queue answer: a number when the answer has it.
std::any deskCount(const foundation::Value& data, const char* key) {
  const foundation::Value& value = foundation::get(data, key);
  // A null value gives an empty std::any, so the completion can tell a count that was left out
  // from a count of 0.
  if (value.is_null()) return {};
  return foundation::longLongValue(value);
}

}  // namespace

// The record found by client number decides how the answer is delivered: a message in `argv1`
// means a send, an int64_t there means a desk request's event, and for another type no completion
// runs.
void QVDevice::onMCMMessageSendReport(const QVResultDictionary& result) {
  const auto registry = QVShareData::sharedInstance();
  const std::any clientNo = result[kQVResultClientNo];
  const auto record = registry->getCallbackOfNSClientNo(clientNo);
  if (!record) return;
  const auto reason = qvValueOr<int32_t>(result[kQVResultReason]);
  const auto data = qvValueOr<foundation::Value>(result[kQVResultCallbackData], foundation::Value::object());
  const auto manager = messageManagerImp();
  // The lambda borrows `manager` by reference, so it may only be called before this method
  // returns; the blocks it posts carry their own copies.
  auto onMain = [this, &manager](std::function<void()> block) {
    if (manager) {
      manager->performBlockOnMainThread(std::move(block));
    } else {
      performBlockOnMainThread(std::move(block));
    }
  };

  // An answer the server repeats finishes the request once: the completions leave the record.
  const auto errorCompletion = record->errorCompletion();
  const auto oneObject = record->oneObjectCompletion();
  const auto twoObjects = record->twoObjectCompletion();
  const auto oneInt = record->oneIntCompletion();
  // Clearing the record leaves the copies above intact, and the blocks below capture those. On a
  // second answer the copies are null, so each branch skips its completion although the record is
  // still found.
  record->setErrorCompletion(nullptr);
  record->setOneObjectCompletion(nullptr);
  record->setTwoObjectCompletion(nullptr);
  record->setOneIntCompletion(nullptr);

  // The pointer form of any_cast gives null for another type instead of throwing. It matches exact
  // types: an event stored as a plain int would reach neither branch.
  if (const auto* message = std::any_cast<std::shared_ptr<QVMessage>>(&record->argv1)) {
    if (oneObject) {
      onMain([oneObject, reason, sent = *message] {
        // The state is set in the same main-thread block and ahead of the completion, so the
        // completion already sees the message as sent or failed.
        QVError error = QVError::errorWithCode(reason);
        if (reason == kAnswerOk) {
          sent->setMessageState(kQVMessageStateSent);
        } else {
          error.setErrorDescription("消息发送回调失败");
          sent->setMessageState(kQVMessageStateFailed);
        }
        oneObject(error, sent);
      });
    }
  } else if (const auto* event = std::any_cast<int64_t>(&record->argv1)) {
    const QVError error = QVError::errorWithCode(reason);
    // A one-int completion goes ahead of the event table: it gets the error and the event number,
    // whatever the event is.
    if (oneInt) {
      onMain([oneInt, error, number = *event] { oneInt(error, number); });
    } else {
      switch (deskAnswerKind(*event)) {
        case DeskAnswerKind::Account:
          // The account comes from the request's record, not from the answer's data.
          if (oneObject) onMain([oneObject, error, account = record->argv2] { oneObject(error, account); });
          break;
        case DeskAnswerKind::Plain:
          if (errorCompletion) onMain([errorCompletion, error] { errorCompletion(error); });
          break;
        case DeskAnswerKind::QueueQuery:
          if (twoObjects) {
            onMain([twoObjects, error, queued = deskCount(data, "queuecount"), idle = deskCount(data, "idlecount")] {
              twoObjects(error, queued, idle);
            });
          }
          break;
        case DeskAnswerKind::AgentQuery:
          if (oneObject) onMain([oneObject, error, data] { oneObject(error, std::any(data)); });
          break;
        case DeskAnswerKind::None:
          break;
      }
    }
  }
  // Only this record goes: the number may carry a newer request by then.
  foundation::RunLoop::main().postAfter(kDeskRecordKeptSeconds, [registry, clientNo, kept = std::weak_ptr(record)] {
    // The weak pointer keeps the timer from prolonging the record's life. If another request took
    // the same number after 10 seconds, the lookup at 30 returns that other record, and it stays.
    const auto current = kept.lock();
    if (current && registry->getCallbackOfNSClientNo(clientNo) == current) registry->removeCallBackForNSClientNo(clientNo);
  });
}

void QVDevice::onReceiveMcmMessage(const std::string& text) {
  const auto parsed = foundation::json::parse(text);
  if (!parsed || !parsed->is_object()) return;
  const foundation::Value& record = *parsed;
  if (isOpenLog()) printDebugLog(foundation::format("reportMessage jsonObject=%@", foundation::json::pretty(record)));
  // The version is recorded before the body is built, so a message dropped below for want of a
  // body has still set it. The login code reads this version as the point where delivery stands.
  QVShareData::sharedInstance()->setVersion(foundation::unsignedValue(foundation::get(record, "version")));

  auto text_ = [&record](const char* key) { return foundation::textOf(foundation::get(record, key)); };
  const std::string sender = text_("msgSender");
  const std::string dateCreated = text_("msgDateCreated");
  auto message = foundation::make<QVMessage>();
  message->setMessageId(dateCreated);
  message->setFrom(sender);
  message->setTo(text_("msgReceiver"));
  message->setMessageState(kQVMessageStateReceived);
  message->setSessionId(sender);
  message->setIsGroup(false);
  const std::string domain = text_("msgDomain");
  // User data that cannot be decoded becomes empty and does not stop the message; without a
  // msgDomain the field is left alone.
  if (!domain.empty()) message->setUserData(qvIncomingBase64Text(domain).value_or(""));
  std::string content = text_("msgContent");
  if (!content.empty()) content = qvIncomingBase64Text(content).value_or("");
  message->setTimestamp(dateCreated);
  // The body comes last because qvIncomingBody is handed the message itself, with sender, session
  // and timestamp already set. A null body ends the delivery.
  auto body = qvIncomingBody(record, foundation::longLongValue(foundation::get(record, "msgType")), content, *message,
                             *this);
  if (!body) return;
  message->setMessageBody(std::move(body));
  performBlockOnMainThread([weak = weakSelf<QVDevice>(), message] {
    if (const auto device = weak.lock()) device->onMcmTextMessageReceived(message);
  });
}

// The delegate is looked up only at delivery, on the main thread; without one the message goes no
// further.
void QVDevice::onMcmTextMessageReceived(const std::shared_ptr<QVMessage>& message) {
  if (const auto target = delegate()) target->onReceiveDeskMessage(message);
}

void QVDevice::onReceiveMcmCmdMessage(uint64_t event, const std::string& text) {
  const auto parsed = foundation::json::parse(text);
  if (!parsed || !parsed->is_object()) return;
  foundation::Value rest = *parsed;
  auto command = foundation::make<QVMcmCmdMessage>();
  command->setCmdEvent(static_cast<int64_t>(event));
  command->setOsAccount(foundation::textOf(foundation::get(rest, "osUnityAccount")));
  command->setUserAccount(foundation::textOf(foundation::get(rest, "userAccount")));
  command->setNickName(foundation::textOf(foundation::get(rest, "nickName")));
  const std::string jsonData = foundation::textOf(foundation::get(rest, "msgjsondata"));
  if (!jsonData.empty()) {
    command->setMsgJsonData(qvIncomingBase64Text(jsonData).value_or(""));
    printDebugLog(foundation::format("onReceiveMcmCmdMessage message.msgJsonData=%@", command->msgJsonData()));
  }
  // The named fields have been read by now, so they can leave the copy. From a command with
  // userAccount and agentStateOpt, only agentStateOpt remains for the data dictionary.
  for (const char* named : {"osUnityAccount", "userAccount", "nickName", "msgjsondata"}) rest.erase(named);
  // The nested text is decoded in place, which has to happen before `rest` is moved into the
  // command.
  if (auto found = rest.find("agentStateOpt"); found != rest.end() && found->is_object()) {
    const std::string userData = foundation::textOf(foundation::get(*found, "optUserData"));
    if (!userData.empty()) (*found)["optUserData"] = qvIncomingBase64Text(userData).value_or("");
  }
  command->setDataDic(std::move(rest));
  performBlockOnMainThread([weak = weakSelf<QVDevice>(), command] {
    if (const auto device = weak.lock()) device->onReceiverCommandMessage(command);
  });
}

void QVDevice::onReceiverCommandMessage(const std::shared_ptr<QVMcmCmdMessage>& command) {
  if (const auto target = delegate()) target->onReceiveMcmCmdMessage(command);
}
