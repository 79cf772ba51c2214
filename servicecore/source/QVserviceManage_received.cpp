// Received message content: the inner record taken out of an answer or push (deciphered when
// the server enciphered it), pushed and synchronised messages, the new-message notice, the
// customer-service data, and the send and person-info answers.

#include <optional>
#include <string>
#include <vector>

#include "servicecore/source/ContentCipher.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/McmJson.h"
#include "servicecore/source/QVprotobuf/login/PersonInfoJson.h"
#include "servicecore/source/QVprotobuf/login/ReceivedMessages.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_trace.h"

namespace {


// Absent text becomes a null pointer, while text that is present but empty stays an empty string,
// so a callback can tell the two apart. The pointer borrows the optional's own buffer: the
// optional must outlive the call that uses it.
const char* orNull(const std::optional<std::string>& text) {
  return text ? text->c_str() : nullptr;
}

// A JSON text as the trace may show it: every value of `key` masked. The keys masked hold Base64
// from the JSON printer, so each value is one quoted run without quotes inside.
std::string masked(const std::string& json, std::string_view key) {
  // The search text includes both quotes and the colon, so the bare word inside some value does
  // not count as the key.
  std::string quotedKey(1, '"');
  quotedKey.append(key).append("\":");
  std::string out;
  out.reserve(json.size());
  std::size_t copied = 0;
  for (std::size_t at = json.find(quotedKey); at != std::string::npos;
       at = json.find(quotedKey, at + quotedKey.size())) {
    const std::size_t open = json.find('"', at + quotedKey.size());
    // A missing opening quote is carried on as npos, so the single check below covers both quotes.
    const std::size_t close = open == std::string::npos ? open : json.find('"', open + 1);
    if (close == std::string::npos) break;
    // Copies up to and including the opening quote. For {"msgContent":"QUJD"} the key is at 1,
    // open is 14 and close is 19: 15 characters are copied, the four value characters are
    // replaced, and copying resumes at the closing quote.
    out.append(json, copied, open + 1 - copied);
    out += qv_trace_secret(json.substr(open + 1, close - open - 1).c_str());
    copied = close;
  }
  // Without a match, copied is still 0 and the whole text comes back unchanged.
  out.append(json, copied, std::string::npos);
  return out;
}

// What the trace may show of a JSON text that carries message content; built only while the
// trace is on.
std::string traceable(const std::string& json, std::string_view contentKey) {
  return qv_trace_enabled() ? masked(json, contentKey) : std::string();
}

}  // namespace

// Ends in one of three ways: 0 with the record filled, kNothingToDecode, or kRecordCodingFailed.
// Callers may read the record only after 0, and must keep the other two apart, because only the
// last is a failure.
int QVserviceManage::TakeInnerRecord(const MsgLiteInner& envelope,
                                     google::protobuf::MessageLite& record, Decipher decipher,
                                     const char* handler) const {
  // The error code goes before the payload: an answer with any code but kAnswerOk is not decoded,
  // even if it carries bytes.
  if (envelope.errorcode() != kAnswerOk || envelope.payload().empty()) return kNothingToDecode;
  const std::string& payload = envelope.payload();
  const uint32_t plainLength = envelope.plainlen();
  // The plain length doubles as the mark of an enciphered payload. With a length of 41, WhenMarked
  // deciphers and Never still decodes the bytes as they are; with 0 both decode directly.
  if (decipher == Decipher::Never || plainLength == 0) {
    return qvproto::decodePayload(record, payload, 0) == 0 ? 0 : qvproto::kRecordCodingFailed;
  }
  // A null handler name only leaves out this trace line; deciphering goes on the same way.
  if (handler) {
    QV_TRACE("%s, AES_Decrypt_1 destlen=%d,sourlen=%d\r\n", handler,
             static_cast<int32_t>(payload.size()), static_cast<int32_t>(plainLength));
  }
  // Whatever made this step fail, the caller gets the same code as for a plain record that does
  // not decode, so there is one failure to handle.
  const bool decoded = ContentCipherDecodeRecord(record, payload, plainLength, qvcore_content_cipher_key());
  return decoded ? 0 : qvproto::kRecordCodingFailed;
}

int QVserviceManage::onPushMessageVer(const MsgLiteInner& envelope) {
  PushMsgNotifyInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::WhenMarked, "onPushMessageVer");
  // A push without content is no error: the internal marker is turned into 0 here, so that it does
  // not reach the caller as a failure code. A real decoding failure is returned, and in both cases
  // the callback is not called.
  if (taken != 0) return taken == kNothingToDecode ? 0 : taken;
  QV_TRACE("onPushMessageVer,errcode=%d,vesion=%llu \n", static_cast<int32_t>(envelope.errorcode()),
           static_cast<unsigned long long>(record.version()));
  if (core_.m_callbacks.onReceiveMessageVersion) {
    core_.m_callbacks.onReceiveMessageVersion(&core_, record.version());
  }
  return 0;
}

int QVserviceManage::onPushMessage(const MsgLiteInner& envelope) {
  PushMsgInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::WhenMarked, "onPushMessage");
  if (taken != 0) return taken == kNothingToDecode ? 0 : taken;
  // Passed into the JSON builder so that the inflation's result and lengths can be traced. The
  // text itself stays out: a fixed phrase shows only that there was some.
  const auto traceInflation = [](const qvproto::ZlibOutcome& outcome) {
    QV_TRACE("onPushMessage, uncompress ret=%d,destlen=%lu,sourlen=%d,dest=[%s]\r\n",
             outcome.result, outcome.destLength, outcome.sourceLength,
             qv_trace_secret(outcome.destLength > 0 ? "inflated text" : ""));
  };
  const std::optional<qvproto::PushedMessage> pushed =
      qvproto::pushMessageJson(record, traceInflation);
  // No JSON means there is nothing to deliver, which counts as handled rather than failed.
  if (!pushed) return 0;
  // Traced before the code is checked, so that a push about to be dropped still leaves its record.
  QV_TRACE("onPushMessage,errcode=%d,jsonstr=%s \n", pushed->code,
           traceable(pushed->json, "msgContent").c_str());
  if (pushed->code != 0) {
    // The compressed bytes are not the message: handing them up as its text would show the
    // user garbage for a message that looks delivered. The version stays missing, so the
    // client's sync asks for it again.
    QV_TRACE("onPushMessage,content does not inflate,version=%llu,dropped \n",
             static_cast<unsigned long long>(pushed->version));
    return pushed->code;
  }
  if (core_.m_callbacks.onReceiveMessage) {
    // The text belongs to the local result and is gone once this method returns; a receiver that
    // needs it longer must copy it.
    core_.m_callbacks.onReceiveMessage(&core_, pushed->version, pushed->json.c_str());
  }
  return 0;
}

// Unlike a push, this is reported through the callback even when it failed or came empty, with the
// client number that names the request.
int QVserviceManage::onAsynSyncMessage(const MsgLiteInner& envelope) {
  const uint32_t clientNo = envelope.clientno();
  // Starts as the server's code and is replaced only by a local decoding or inflation failure.
  // Neither can hide a server error, because TakeInnerRecord decodes only under kAnswerOk.
  auto reason = static_cast<int32_t>(envelope.errorcode());
  SyncMsgRespInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::WhenMarked, "onAsynSyncMessage");
  qvproto::SyncedMessages synced;
  if (taken == 0) {
    synced = qvproto::syncMessagesJson(record, [](const qvproto::ZlibOutcome& outcome) {
      QV_TRACE("onAsynSyncMessage, uncompress ret=%d,destlen=%lu,sourlen=%d\r\n", outcome.result,
               outcome.destLength, outcome.sourceLength);
    });
    // Only the reason changes here: the JSON and the count still go up as the builder left them.
    if (synced.code != 0) reason = synced.code;
  } else if (taken != kNothingToDecode) {
    reason = taken;
  }
  QV_TRACE("onAsynSyncMessage,tcpMsgIdOut=%u,errcode=%d,jsonstr=%s \n", clientNo, reason,
           traceable(synced.json, "msgContent").c_str());
  if (core_.m_callbacks.onSyncMessage) {
    // An empty text is handed up as null, so the receiver must check the pointer before reading
    // it.
    core_.m_callbacks.onSyncMessage(&core_, clientNo, reason,
                                    synced.json.empty() ? nullptr : synced.json.c_str(),
                                    synced.count);
  }
  return reason;
}

int QVserviceManage::onPushMcmMessage(const MsgLiteInner& envelope) {
  MCMDataInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::WhenMarked, "onPushMcmMessage");
  if (taken != 0) return taken == kNothingToDecode ? 0 : taken;
  // The event chooses between two callbacks: message events go up with the record's version, the
  // others as commands with the event number itself.
  if (qvproto::isMcmMessageEvent(record.event())) {
    const std::optional<std::string> json = qvproto::mcmMessageJson(record);
    // A message event that yields no JSON ends here with 0 and does not fall through to the
    // command path.
    if (json && core_.m_callbacks.onReceiveMcmMessage) {
      core_.m_callbacks.onReceiveMcmMessage(&core_, record.version(), json->c_str());
    }
    return 0;
  }
  if (record.has_msgjsondata()) {
    qv_trace_print("pushMcmMessage", __LINE__, "pushMcmMessage->msgjsondata=%s",
                   qv_trace_secret(record.msgjsondata().c_str()));
  }
  const std::string json = qvproto::mcmCommandJson(record);
  qv_trace_print("pushMcmMessage", __LINE__, "jsonString=%s",
                 traceable(json, "msgjsondata").c_str());
  if (core_.m_callbacks.onReceiveMcmCmdMessage) {
    core_.m_callbacks.onReceiveMcmCmdMessage(&core_, record.event(), json.c_str());
  }
  return 0;
}

int QVserviceManage::onAsynSendMcmMessage(const MsgLiteInner& envelope) {
  const uint32_t clientNo = envelope.clientno();
  auto reason = static_cast<int32_t>(envelope.errorcode());
  MCMDataInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::WhenMarked, nullptr);
  // Stays unset unless the record was decoded, so the callback gets null for an error answer, an
  // empty one and a failed decoding alike; the reason tells them apart.
  std::optional<std::string> json;
  if (taken == 0) {
    json = qvproto::mcmAnswerJson(record);
  } else if (taken != kNothingToDecode) {
    reason = taken;
  }
  // An absent text is printed as an empty string, since a null pointer is not valid for %s.
  QV_TRACE("onAsynSendMcmMessage,errcode=%d,protoclientno=%u jsonString=%s\n", reason, clientNo,
           json ? json->c_str() : "");
  if (core_.m_callbacks.onSendMcmMessage) {
    core_.m_callbacks.onSendMcmMessage(&core_, clientNo, reason, orNull(json));
  }
  return reason;
}

// No inner record is taken: the envelope's code and client number are the whole result.
int QVserviceManage::onAsyncSendMessage(const MsgLiteInner& envelope) {
  const auto reason = static_cast<int32_t>(envelope.errorcode());
  QV_TRACE("onAsyncSendMessage,errcode=%d,protoclientno=%u \n", reason, envelope.clientno());
  if (core_.m_callbacks.onSendMessage) {
    core_.m_callbacks.onSendMessage(&core_, envelope.clientno(), reason);
  }
  return reason;
}

int QVserviceManage::onAsynSetPersonInfo(const MsgLiteInner& envelope) {
  auto reason = static_cast<int32_t>(envelope.errorcode());
  PersonInfoRespInner record;
  // Never makes the payload count as plain, whatever plain length the envelope gives.
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  if (taken != 0 && taken != kNothingToDecode) reason = taken;
  // The version is read only after a successful decoding, since a failed parse can leave the
  // record partly filled. In the other cases 0 goes up, and the reason must be read with it.
  const uint64_t version = taken == 0 ? record.version() : 0;
  if (core_.m_callbacks.onSetPersonInfo) {
    core_.m_callbacks.onSetPersonInfo(&core_, envelope.clientno(), reason, version);
  }
  return reason;
}

int QVserviceManage::onAsynGetPersonInfo(const MsgLiteInner& envelope) {
  auto reason = static_cast<int32_t>(envelope.errorcode());
  PersonInfoRespInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  std::optional<std::string> json;
  // Only a decoded record gives a text. An ok answer with an empty payload therefore reports
  // kAnswerOk together with a null text, which the receiver has to expect.
  if (taken == 0) {
    json = qvproto::personInfoJson(record);
    qv_trace_print("onGetPersonInfo", __LINE__, "jsonString=%s", json->c_str());
  } else if (taken != kNothingToDecode) {
    reason = taken;
  }
  if (core_.m_callbacks.onGetPersonInfo) {
    core_.m_callbacks.onGetPersonInfo(&core_, envelope.clientno(), reason, orNull(json));
  }
  return reason;
}
