#include "servicecore/source/QVprotobuf/login/ReceivedMessages.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"
#include "servicecore/source/QVprotobuf/login/RecordKinds.h"

#include <type_traits>

namespace qvproto {
namespace {

// Group notices carry JSON of their own in the user data; every other type carries free text.
constexpr uint32_t kGroupNoticeMessage = 9;

// The keys that pushed and synced messages share, from "msgContent" to "msgType".
// PushMsgInner and InstantMessage declare these fields alike.
template <typename Record>
int addMessageBody(cJSON* object, const Record& record, const ZlibObserver& observe) {
  int code = 0;
  const std::string* content = record.has_msgcontent() ? &record.msgcontent() : nullptr;
  addText(object, "msgContent", receivedContentBase64(content, record.msgcontentlen(), code, observe));
  if (record.has_msgdatecreated()) {
    addText(object, "msgDateCreated", record.msgdatecreated());
  }
  const uint32_t msgType = record.has_msgtype() ? record.msgtype() : kTextMessage;
  if (record.has_msgdomain()) {
    if (msgType == kGroupNoticeMessage) {
      addText(object, "msgDomain", record.msgdomain());
    } else {
      addBase64(object, "msgDomain", record.msgdomain());
    }
  }
  if (record.has_msgfilename()) {
    addText(object, "msgFileName", record.msgfilename());
  }
  if (record.has_msgfileurl()) {
    addText(object, "msgFileUrl", record.msgfileurl());
  }
  if (record.has_msgfilesize()) {
    addText(object, "msgFileSize", record.msgfilesize());
  }
  if (record.has_msgid()) {
    addText(object, "msgId", record.msgid());
  }
  if (record.has_msgreceiver()) {
    addText(object, "msgReceiver", record.msgreceiver());
  }
  if (record.has_msgsender()) {
    addText(object, "msgSender", record.msgsender());
  }
  if constexpr (std::is_same_v<Record, PushMsgInner>) {
    if (record.has_msgsendernick()) {
      addText(object, "msgSenderNick", record.msgsendernick());
    }
  }
  addNumber(object, "msgType", msgType);
  return code;
}

}  // namespace

std::optional<PushedMessage> pushMessageJson(const PushMsgInner& record, const ZlibObserver& observe) {
  if (!record.has_version()) {
    return std::nullopt;
  }
  JsonPtr root = makeJsonObject();
  addNumber(root.get(), "version", record.version());
  PushedMessage message;
  message.version = record.version();
  message.code = addMessageBody(root.get(), record, observe);
  message.json = printJson(root.get());
  return message;
}

SyncedMessages syncMessagesJson(const SyncMsgRespInner& record, const ZlibObserver& observe) {
  SyncedMessages synced;
  synced.count = static_cast<uint32_t>(record.messages_size());
  if (synced.count == 0) {
    return synced;
  }
  JsonPtr root = makeJsonObject();
  cJSON* list = addArray(root.get(), "messages");
  for (const InstantMessage& message : record.messages()) {
    cJSON* object = appendObject(list);
    if (const int code = addMessageBody(object, message, observe); code != 0) {
      synced.code = code;
      // Which of them did not inflate, so that the client takes that one as unreadable
      // rather than every message of the answer as failed.
      addNumber(object, "contentUnreadable", 1u);
    }
    addNumber(object, "mcmEvent", message.mcmevent());
    if (message.has_version()) {
      addNumber(object, "version", message.version());
    }
  }
  synced.json = printJson(root.get());
  return synced;
}

}  // namespace qvproto
