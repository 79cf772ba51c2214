#pragma once

#include "servicecore/source/QVprotobuf/login/ConfirmMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/DeleteReadMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/MessageContent.h"
#include "servicecore/source/QVprotobuf/login/SendMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/SyncMsg.pb.h"

#include <cstdint>

// Fill rules of the one-to-one messaging requests. Text arguments are the C texts the client
// API hands down: null means not given. Each returns 0 or 171130; on 171130 nothing may be sent.
namespace qvproto {

// Envelope types of these requests.
inline constexpr uint32_t kConfirmMessageType = 15;
inline constexpr uint32_t kSyncMessageType = 27;
inline constexpr uint32_t kSendMessageType = 29;
inline constexpr uint32_t kDeleteReadMessageType = 72;

// A chat message (text 1, location 5). A text over 200 bytes goes compressed with its plain
// length beside it, or plain when zlib refuses; `observe` then hears zlib's answer. A null
// `text` leaves the content out, an empty one sends empty content. 171130: no receiver.
int fillSendMsg(SendMsgInner& record, uint32_t msgType, const char* text, const char* receiver,
                const char* userData, const ZlibObserver& observe = {});

// Acknowledges every message up to `version`.
void fillConfirmMsg(ConfirmMsgInner& record, uint64_t version);

// Deletes a received message on the server, named by its decimal version (`msgVersion`) and an
// optional second designation that no caller gives today. 171130: neither is given.
int fillDeleteReadMsg(DeleteReadMsgInner& record, const char* msgVersion, const char* secondDesignation = nullptr);

// Asks for the messages of `versionList` ("101,102,103"). 171130: no list.
int fillSyncMsg(SyncMsgInner& record, const char* versionList);

}  // namespace qvproto
