#include "servicecore/source/QVprotobuf/login/MessageRequests.h"

#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVprotobuf/login/RecordKinds.h"

#include <cstring>

namespace qvproto {

int fillSendMsg(SendMsgInner& record, uint32_t msgType, const char* text, const char* receiver,
                const char* userData, const ZlibObserver& observe) {
  if (!given(receiver)) {
    return kArgumentMissing;
  }
  // The service reads an absent type as text; leaving it out saves the bytes on most messages.
  if (msgType != kTextMessage) {
    record.set_msgtype(msgType);
  }
  record.set_msgreceiver(receiver);
  if (given(userData)) {
    record.set_msgdomain(userData);
  }
  if (text == nullptr) {
    return 0;
  }
  const std::string_view plain(text, std::strlen(text));
  if (plain.size() <= kPlainContentMaxLength) {
    record.set_msgcontent(plain.data(), plain.size());
    return 0;
  }
  ZlibOutcome outcome;
  auto compressed = compressContent(plain, outcome);
  if (observe) {
    observe(outcome);
  }
  // The compressed form goes out even when it is not shorter: the receiver keys on the length.
  if (compressed) {
    record.set_msgcontentlen(static_cast<uint32_t>(plain.size()));
    record.set_msgcontent(std::move(*compressed));
  } else {
    record.set_msgcontent(plain.data(), plain.size());
  }
  return 0;
}

void fillConfirmMsg(ConfirmMsgInner& record, uint64_t version) {
  record.set_version(version);
}

int fillDeleteReadMsg(DeleteReadMsgInner& record, const char* msgVersion, const char* secondDesignation) {
  if (!given(msgVersion) && !given(secondDesignation)) {
    return kArgumentMissing;
  }
  if (given(msgVersion)) {
    record.set_msgversion(msgVersion);
  }
  if (given(secondDesignation)) {
    record.set_spare2(secondDesignation);
  }
  return 0;
}

int fillSyncMsg(SyncMsgInner& record, const char* versionList) {
  if (!given(versionList)) {
    return kArgumentMissing;
  }
  record.set_versionlist(versionList);
  return 0;
}

}  // namespace qvproto
