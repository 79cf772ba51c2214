// Incoming messages: the pushed record's entry, the in-order delivery loop and the parser that
// turns a record into a message, a group command or a delete notice for the delegate.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVIncomingBody.h"
#include "KRTiPhoneSDK/QVMessage.h"
#include "KRTiPhoneSDK/QVMessageBody.h"
#include "KRTiPhoneSDK/QVMsgVersionDBManager.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/base64.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"
#include "platform/foundation/text.h"

namespace {

// How far below the local version a push may come and still be checked as a repeat; anything
// further down means the server's numbering started again.
constexpr uint64_t kIncomingRestartDistance = 50;

constexpr int64_t kIncomingLocation = 5;
constexpr int64_t kIncomingGroupCommand = 9;
constexpr int64_t kIncomingDeleteNotice = 21;
constexpr int64_t kIncomingDeskEvent = 3;
constexpr int64_t kIncomingDeskEventOther = 53;

// "msgDateCreated" of a record text; empty when the text is empty or not JSON.
std::string incomingDateCreated(std::string_view text) {
  if (text.empty()) return {};
  const auto parsed = foundation::json::parse(text);
  return parsed ? foundation::textOf(foundation::get(*parsed, "msgDateCreated")) : std::string();
}

}  // namespace

bool QVDevice::isAnotherAccountsRecord(const std::string& text, const std::string& account) {
  if (account.empty()) return false;  // nobody to hold it against
  const auto parsed = foundation::json::parse(text);
  if (!parsed || !parsed->is_object()) return false;
  const foundation::Value& record = *parsed;
  // The desk's records name its own accounts (the desk, the agent), not the person they reach.
  const int64_t deskEvent = foundation::longLongValue(foundation::get(record, "mcmEvent"));
  if (deskEvent == kIncomingDeskEvent || deskEvent == kIncomingDeskEventOther) return false;
  // To a group, or to nobody named: nothing says it is not ours.
  // Accounts as the service names them: letters in either case name the same account.
  const std::string ours = foundation::text::lowercase(account);
  const std::string receiver = foundation::textOf(foundation::get(record, "msgReceiver"));
  if (receiver.empty() || receiver.starts_with('g') || foundation::text::lowercase(receiver) == ours) return false;
  // Our own, sent from another device.
  return foundation::text::lowercase(foundation::textOf(foundation::get(record, "msgSender"))) != ours;
}

void QVDevice::onReceiveMessage(uint64_t version, const std::string& text) {
  // Versions count from 1: a record numbered 0 has no place in the order.
  if (version == 0) return;
  if (!keptInOrder(version, "onReceiveMessage")) return;
  // Pushed on a link another account's session held: its version is of that account's count.
  if (isAnotherAccountsRecord(text, username())) {
    foundation::log("onReceiveMessage of another account dropped version=%llu", version);
    return;
  }
  const auto registry = QVShareData::sharedInstance();
  const auto store = QVMsgVersionDBManager::sharedInstance();
  const uint64_t local = registry->version();
  if (version <= local) {
    bool repeated = false;
    if (local - version < kIncomingRestartDistance) {
      const std::string fresh = incomingDateCreated(text);
      const auto stored = store->getContentOfMessageVer(version);
      const std::string kept = stored ? incomingDateCreated(*stored) : std::string();
      repeated = fresh.empty() || (!kept.empty() && kept == fresh);
    }
    if (repeated) return;
    restartCount(version);
  }
  noteArrivedWhileLoginWaits(version, true);
  if (!text.empty()) {
    store->insertIncomingMessageVer(version, 0, text);
  } else {
    foundation::log("onReceiveMessage content utf8 encoding error");
  }
  store->insertIntervalBVerEVer(local, version);
  reportMessage();
  if (version != local && version != local + 1) syncMessageDevice();
}

void QVDevice::reportMessage() {
  const auto store = QVMsgVersionDBManager::sharedInstance();
  const std::string key = versionKey();
  if (!key.empty() && store->versionKey() != key) store->openDatabaseWithUserName(key);
  const auto registry = QVShareData::sharedInstance();
  const uint64_t startVersion = registry->version();
  bool refetch = false;
  for (;;) {
    const auto row = store->uploadMessageRow(registry->version());
    if (!row) break;
    if (!parseMessage(row->content)) {
      // A stored text that does not parse would stop delivery for good: it becomes a gap
      // again, and the synchronisation fetches the record once more (as JSON it writes).
      printDebugLog(foundation::format("reportMessage unreadable version=%llu", row->version));
      store->markMessageVerUnfetched(row->version);
      refetch = true;
      break;
    }
    // The loop moves on by the row it took, whatever version the record claims.
    registry->advanceVersion(row->version);
    syncLastMessage_ = row->version;
  }
  store->trimDeliveredMessageVer(registry->version());
  // Saved behind the hand-overs just queued to the main thread: the saved version never
  // passes a message the app has not had.
  if (registry->version() != startVersion) {
    performBlockOnMainThread([weak = std::weak_ptr<QVShareData>(registry), mark = registry->versionMark()] {
      if (const auto saver = weak.lock()) saver->saveDeliveredVersion(mark);
    });
  }
  if (isHaveHistory() && offlineMsgVerEnd() <= registry->version()) {
    performBlockOnMainThread([weak = weakSelf<QVDevice>()] {
      if (const auto device = weak.lock()) device->onInnerReceiveHistoryMessageCompletion(true);
    });
  }
  passGivenUp();
  if (refetch) syncMessageDevice();
}

bool QVDevice::parseMessage(const std::string& text) {
  const auto parsed = foundation::json::parse(text);
  if (!parsed || !parsed->is_object()) return false;
  const foundation::Value& record = *parsed;
  if (isOpenLog()) printDebugLog(foundation::format("reportMessage jsonObject=%@", foundation::json::pretty(record)));
  const uint64_t version = foundation::unsignedValue(foundation::get(record, "version"));
  QVShareData::sharedInstance()->advanceVersion(version);

  const std::string sender = foundation::textOf(foundation::get(record, "msgSender"));
  std::string content = foundation::textOf(foundation::get(record, "msgContent"));
  const std::string dateCreated = foundation::textOf(foundation::get(record, "msgDateCreated"));
  const std::string receiver = foundation::textOf(foundation::get(record, "msgReceiver"));
  const std::string domain = foundation::textOf(foundation::get(record, "msgDomain"));
  const int64_t msgType = foundation::longLongValue(foundation::get(record, "msgType"));
  const std::weak_ptr<QVDevice> weak = weakSelf<QVDevice>();
  auto endOfHistoryCheck = [&] {
    if (!isHaveHistory() || offlineMsgVerEnd() > version) return;
    performBlockOnMainThread([weak] {
      if (const auto device = weak.lock()) device->onInnerReceiveHistoryMessageCompletion(true);
    });
  };

  if (msgType == kIncomingGroupCommand || msgType == kIncomingDeleteNotice) {
    if (!sender.empty() && !domain.empty()) {
      foundation::Value command = foundation::Value::object();
      command["sender"] = sender;
      command["userdata"] = domain;
      command["msgDateCreated"] = dateCreated;
      if (msgType == kIncomingGroupCommand) {
        onReceiverGroupCommandMessage(command);
      } else {
        onReceiverDeleteMessage(command);
      }
    }
    endOfHistoryCheck();
    return true;
  }

  auto message = foundation::make<QVMessage>();
  message->setMessageId(foundation::format("%@|%@", dateCreated, foundation::textOf(foundation::get(record, "version"))));
  message->setFrom(sender);
  message->setTo(receiver);
  const bool own = sender == username();
  message->setMessageState(own ? kQVMessageStateSent : kQVMessageStateReceived);
  if (receiver.starts_with('g')) {
    message->setSessionId(receiver);
    message->setIsGroup(true);
  } else {
    message->setIsGroup(false);
    message->setSessionId(own ? receiver : sender);
  }
  if (!domain.empty()) message->setUserData(qvIncomingBase64Text(domain).value_or(""));
  if (!content.empty()) content = qvIncomingBase64Text(content).value_or("");
  message->setTimestamp(dateCreated);
  const int64_t deskEvent = foundation::longLongValue(foundation::get(record, "mcmEvent"));
  const bool toDesk = deskEvent == kIncomingDeskEvent || deskEvent == kIncomingDeskEventOther;

  // A record whose content the core could not inflate is taken as received (its version is
  // passed) but never shown: its text would be the compressed bytes.
  const bool unreadable = foundation::intValue(foundation::get(record, "contentUnreadable")) == 1;
  auto body = qvIncomingBody(record, unreadable ? 0 : msgType, content, *message, *this);
  // A location that is not JSON is dropped, and so is its end-of-history check.
  if (!body && !unreadable && msgType == kIncomingLocation) return true;
  if (!body && unreadable) printDebugLog(foundation::format("reportMessage content unreadable version=%llu", version));
  if (body) {
    message->setMessageBody(std::move(body));
    performBlockOnMainThread([weak, message, toDesk] {
      const auto device = weak.lock();
      if (!device) return;
      if (toDesk) {
        device->onMcmTextMessageReceived(message);
      } else {
        device->onTextMessageReceived(message);
      }
    });
  }
  endOfHistoryCheck();
  return true;
}

void QVDevice::onTextMessageReceived(const std::shared_ptr<QVMessage>& message) {
  const auto target = delegate();
  if (!target) return;
  if (isHaveHistory()) {
    target->onReceiveOfflineMessage(message);
  } else {
    target->onReceiveMessage(message);
  }
}

void QVDevice::onReceiverDeleteMessage(const foundation::Value& command) {
  const auto decoded = qvIncomingCommandObject(foundation::textOf(foundation::get(command, "userdata")));
  printDebugLog(foundation::format("Decoded object=%@", decoded ? foundation::json::pretty(*decoded) : std::string("(null)")));
  if (!decoded || !decoded->is_object()) return;
  auto notice = foundation::make<QVMessageDeleteNotifyMsg>();
  notice->setMessageId(foundation::textOf(foundation::get(*decoded, "msgid")));
  notice->setDateCreated(foundation::textOf(foundation::get(command, "msgDateCreated")));
  notice->setSender(foundation::textOf(foundation::get(command, "sender")));
  performBlockOnMainThread([weak = weakSelf<QVDevice>(), notice] {
    const auto device = weak.lock();
    if (!device) return;
    if (const auto target = device->delegate()) target->onReceiveMessageNotify(notice);
  });
}
