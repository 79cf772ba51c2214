// The message request builders of the service manager: chat messages, customer-service
// requests, message sync, version confirmation and read-message deletion.

#include <string>
#include <vector>

#include "servicecore/source/ContentCipher.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/McmRequest.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_trace.h"

namespace {


// The payload as the cipher sends it: the frame padded with zeros to whole blocks, enciphered.
std::string encipherFrame(std::string_view frame) {
  // The buffer has a full block and one byte beyond the frame, all zero, so the cipher can round
  // the length up without reading past the end. Were the block 16 bytes, a 20-byte frame would get
  // 37 bytes, more than the 32 that two whole blocks need.
  std::vector<uint8_t> padded(frame.size() + kContentCipherBlock + 1, 0);
  std::copy(frame.begin(), frame.end(), padded.begin());
  std::string enciphered(padded.size(), '\0');
  const std::string key = qvcore_content_cipher_key();
  // The length given is the frame's own, not the padded buffer's; the spare bytes are only room
  // for the cipher to complete the last block.
  const uint32_t written = ContentCipherEncrypt(padded.data(), static_cast<uint32_t>(frame.size()),
                                                reinterpret_cast<uint8_t*>(enciphered.data()), key);
  // The output buffer was sized for the worst case, so it is cut to what the cipher reports as
  // written; otherwise the unused zeros would travel as payload.
  enciphered.resize(written);
  return enciphered;
}

}  // namespace

// Returns a copy made under the lock, because AsynSendMcmMessage may replace the stored id under
// the same lock; a reference would outlive the guard.
std::string QVserviceManage::mcmAgentId() const {
  std::lock_guard guard(addressLock_);
  return mcmAgentId_;
}

// Encodes twice: first the record, which becomes the envelope's payload in plain or enciphered
// form, then the envelope, whose bytes are queued. The builder name serves only the trace.
int QVserviceManage::PutPossiblyEnciphered(
    uint32_t* clientNo, uint32_t type, const google::protobuf::MessageLite& record,
    const char* builder, const std::function<void(const MsgLiteInner&)>& traceQueued) {
  ProtoFrameBuffer frame;
  // The record is encoded before a client number is taken, so one that cannot be encoded uses up
  // no number. A failure of the envelope further down comes after the number was taken.
  if (frame.encodeMessage(&record) != 0) return qvproto::kRecordCodingFailed;
  const uint32_t number = TakeClientNo(clientNo);
  MsgLiteInner envelope;
  envelope.set_type(type);
  envelope.set_clientno(number);
  if (core_.m_encryptEnabled) {
    std::string enciphered = encipherFrame(frame.bytes());
    QV_TRACE("%s, AES_Encrypt_1 destlen=%d,sourlen=%d\r\n", builder,
             static_cast<int32_t>(enciphered.size()), frame.length());
    // The string is moved from here, so the trace of its size has to come before this line.
    envelope.set_payload(std::move(enciphered));
    // Enciphering rounds the payload up to whole blocks, so the length before padding travels
    // beside it; without it the receiver could not tell padding zeros from content. The plain
    // branch leaves the field unset.
    envelope.set_plainlen(static_cast<uint32_t>(frame.length()));
  } else {
    envelope.set_payload(frame.bytes().data(), frame.bytes().size());
  }
  ProtoFrameBuffer framedEnvelope;
  if (framedEnvelope.encodeMessage(&envelope) != 0) return qvproto::kRecordCodingFailed;
  // Runs once both encodings have succeeded and before the request is queued. An empty function
  // tests false, so a caller may pass none.
  if (traceQueued) traceQueued(envelope);
  ServiceMessage queued;
  queued.clientNo = number;
  queued.type = type;
  queued.SetData(framedEnvelope.data(), static_cast<std::size_t>(framedEnvelope.length()));
  PutReqMessage(queued);
  // Zero means the request was handed to the queue, not that the server has received it.
  return 0;
}

int QVserviceManage::AsyncSendMessage(uint32_t* clientNo, int32_t msgType, const char* text,
                                      const char* receiver, const char* userData) {
  SendMsgInner record;
  const auto traceCompression = [](const qvproto::ZlibOutcome& outcome) {
    QV_TRACE("AsyncSendMessage, compress ret=%d,destlen=%lu,sourlen=%d\r\n", outcome.result,
             outcome.destLength, outcome.sourceLength);
  };
  if (qvproto::fillSendMsg(record, static_cast<uint32_t>(msgType), text, receiver, userData,
                           traceCompression) != 0) {
    return qvproto::kArgumentMissing;
  }
  // The trace lambda may hold the record by reference because PutPossiblyEnciphered calls it
  // before returning and does not keep it.
  return PutPossiblyEnciphered(
      clientNo, qvproto::kSendMessageType, record, "AsyncSendMessage",
      [&record](const MsgLiteInner& envelope) {
        // The content stays out of the trace: only that there is some, and its length.
        QV_TRACE("AsyncSendMessage,errcode=%d,protoclientno=%u,msgcontent=%s,msglen=%d \n", 0,
                 envelope.clientno(), qv_trace_secret(record.msgcontent().c_str()),
                 static_cast<int32_t>(record.msgcontent().size()));
      });
}

int QVserviceManage::AsynSendMcmMessage(uint32_t* clientNo, int32_t event, const char* account,
                                        const char* content, const char* userData,
                                        const char* msgJsonData, const char* options,
                                        const char* customData) {
  qvproto::McmRequest request;
  request.event = event;
  request.account = account;
  request.content = content;
  request.userData = userData;
  request.jsonPayload = msgJsonData;
  request.furtherValues = options;
  request.customData = customData;
  MCMDataInner record;
  // An agent login replaces the stored agent id as it is built, whether or not it then goes out.
  {
    // The lock covers the fill because that call works on mcmAgentId_ itself. The block ends
    // before the request is encoded and queued, so that work does not hold up other users of the
    // lock.
    std::lock_guard guard(addressLock_);
    if (qvproto::fillMcmData(record, request, mcmAgentId_) != 0) return qvproto::kArgumentMissing;
  }
  return PutPossiblyEnciphered(
      clientNo, qvproto::kMcmType, record, "AsynSendMcmMessage", [](const MsgLiteInner& envelope) {
        QV_TRACE("AsynSendMcmMessage,errcode=%d,protoclientno=%u \n", 0, envelope.clientno());
      });
}

int QVserviceManage::AsynSyncMessage(uint32_t* clientNo, const char* versionList) {
  SyncMsgInner record;
  if (qvproto::fillSyncMsg(record, versionList) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kSyncMessageType, &record);
}

// Builds its own envelope instead of using PutMsgLiteRequest, because it has to choose the queue
// position. The number is therefore taken here, before the envelope is filled, and stays used if
// the encoding fails.
int QVserviceManage::AsynConfirmPushMessageVer(uint32_t* clientNo, uint64_t version) {
  ConfirmMsgInner record;
  qvproto::fillConfirmMsg(record, version);
  const uint32_t number = TakeClientNo(clientNo);
  MsgLiteInner envelope;
  if (qvproto::fillRequestEnvelope(envelope, qvproto::kConfirmMessageType, number, &record) != 0) {
    return qvproto::kRecordCodingFailed;
  }
  QV_TRACE("AsynConfirmPushMessageVer,protoclientno=%u \n", number);
  // The confirmation overtakes what waits, so the server stops re-sending what arrived.
  return PutEnvelopeRequest(envelope, QueuePosition::Head);
}

int QVserviceManage::AsynDeleteReadMsg(uint32_t* clientNo, const char* msgId, const char* second) {
  DeleteReadMsgInner record;
  if (qvproto::fillDeleteReadMsg(record, msgId, second) != 0) return qvproto::kArgumentMissing;
  return PutMsgLiteRequest(clientNo, qvproto::kDeleteReadMessageType, &record);
}
