#pragma once

#include "servicecore/source/QVprotobuf/login/MessageContent.h"
#include "servicecore/source/QVprotobuf/login/PushMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/PushMsgNotify.pb.h"
#include "servicecore/source/QVprotobuf/login/SyncMsgResp.pb.h"

#include <cstdint>
#include <optional>
#include <string>

// Callback JSON of received messages: the pushed message (type 19) and the sync answer (type 27).
// The new-message notice (type 18) carries only PushMsgNotifyInner::version, 0 when absent.
namespace qvproto {

inline constexpr uint32_t kMessageNoticeType = 18;
inline constexpr uint32_t kPushedMessageType = 19;

struct PushedMessage {
  uint64_t version = 0;
  std::string json;
  // 0, or 171142 when the content did not inflate: the JSON then holds the compressed bytes,
  // and the message must not be delivered as if it were good.
  int code = 0;
};

// Nothing for a push without `version`. Keys in order: version, msgContent, msgDateCreated,
// msgDomain, msgFileName, msgFileUrl, msgFileSize, msgId, msgReceiver, msgSender,
// msgSenderNick, msgType. `observe` hears zlib's answer when the content is compressed.
std::optional<PushedMessage> pushMessageJson(const PushMsgInner& record, const ZlibObserver& observe = {});

struct SyncedMessages {
  uint32_t count = 0;
  std::string json;  // {"messages":[...]}; empty when there are no messages
  int code = 0;      // 0, or 171142 when any content did not inflate (the JSON still holds all)
};

// Keys of each message in order: msgContent, msgDateCreated, msgDomain, msgFileName,
// msgFileUrl, msgFileSize, msgId, msgReceiver, msgSender, msgType, contentUnreadable (1, only
// on a message whose content did not inflate), mcmEvent, version.
// The core reports the envelope's code unless decoding (171132) or this (171142) failed.
SyncedMessages syncMessagesJson(const SyncMsgRespInner& record, const ZlibObserver& observe = {});

}  // namespace qvproto
