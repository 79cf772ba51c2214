// The service's operating pushes: address transfer, speed-test and log orders, a newer
// server-address file, the account's other devices, friends' presence and meeting notices.

#include <optional>
#include <string>

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/IpSpeedTest.pb.h"
#include "servicecore/source/QVprotobuf/login/IpTransfer.pb.h"
#include "servicecore/source/QVprotobuf/login/MaintenanceOrders.h"
#include "servicecore/source/QVprotobuf/login/PresenceJson.h"
#include "servicecore/source/QVprotobuf/login/ServerAddress.h"
#include "servicecore/source/QVprotobuf/login/SpeedTest.h"
#include "servicecore/source/QVprotobuf/meeting/MeetingNotice.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/common.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_addrselect.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

constexpr int32_t kPushedSpeedTestServerKind = 1;  // connectors
constexpr int32_t kServerFileDownloadRetries = 3;

}  // namespace

// A refused address is traced and still returns 0, as does a push with nothing to decode; only a
// real failure to take the record reaches the caller as a nonzero code.
int QVserviceManage::onPushIpTransfer(const MsgLiteInner& envelope) {
  IpTransferInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  if (taken != 0) return taken == kNothingToDecode ? 0 : taken;
  const std::optional<qvproto::AddressTransfer> transfer = qvproto::addressTransfer(record);
  if (!transfer) {
    QV_TRACE("onPushIpTransfer,address refused");
    return 0;
  }
  // The host pointer belongs to the local transfer, so it is valid only for the duration of this
  // call.
  qvcore_chang_connetcted_tcp(&core_, transfer->address.host.c_str(), transfer->address.port,
                              static_cast<int32_t>(transfer->policy),
                              static_cast<int32_t>(transfer->address.kind));
  return 0;
}

int QVserviceManage::onPushIpSpeedTest(const MsgLiteInner& envelope) {
  IpSpeedTestInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  if (taken != 0) return taken == kNothingToDecode ? 0 : taken;
  // One push may carry several orders, each started in turn with its own host, count and timing.
  // An empty list starts nothing and still returns 0.
  for (const qvproto::SpeedTestOrder& order : qvproto::speedTestOrders(record)) {
    qvcore_ping_server(&core_, order.policy, order.uploadPolicy, order.clientIp.c_str(),
                       order.host.c_str(), order.port, kPushedSpeedTestServerKind, order.count,
                       order.timeOut, order.sendIntervals);
  }
  return 0;
}

// Changes no trace setting itself: the order only reaches the application through the callback,
// and without a callback it has no effect here. The current time is handed to traceOrder, which
// yields the timeOutStamp passed on.
int QVserviceManage::onPushLogUpload(const MsgLiteInner& envelope) {
  LogUploadInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  if (taken != 0) return taken == kNothingToDecode ? 0 : taken;
  const qvproto::TraceOrder order = qvproto::traceOrder(record, GetTimeSeconds());
  if (core_.m_callbacks.onReceiveServerEnableTrace) {
    core_.m_callbacks.onReceiveServerEnableTrace(&core_, order.on, order.level, order.policy,
                                                 order.timeOutStamp);
  }
  return 0;
}

int QVserviceManage::onPushIpUpdate(const MsgLiteInner& envelope) {
  IpUpdateInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  if (taken != 0) return taken == kNothingToDecode ? 0 : taken;
  const std::optional<qvproto::ServerFileOffer> offer = qvproto::serverFileOffer(record);
  if (!offer) {
    QV_TRACE("onPushIpUpdate,address refused");
    return 0;
  }
  // Set before the download starts, so the full allowance is in place if the first attempt fails.
  // Each accepted offer resets it: with 1 retry left from an earlier file, a new offer brings it
  // back to 3. A refused offer returned above and leaves it alone.
  core_.m_serverFileRetries = kServerFileDownloadRetries;
  // An offer may come without an address; that is passed as a null pointer, not as an empty
  // string, while the version and apply mode are still given.
  qvcore_download_serverfile(&core_, offer->version, offer->url ? offer->url->c_str() : nullptr,
                             static_cast<int32_t>(offer->applyMode));
  return 0;
}

// Unlike the order pushes above, a record that cannot be taken does not end the method. The
// callback still runs, with a null pointer for the JSON, and the result is 0, so the application
// must be ready for null.
int QVserviceManage::onPushMultiDeviceState(const MsgLiteInner& envelope) {
  MultiDeviceNotifyInner record;
  std::optional<std::string> json;
  if (TakeInnerRecord(envelope, record, Decipher::Never, nullptr) == 0) {
    json = qvproto::multiDeviceJson(record);
  }
  // The trace gets an empty string in place of null, because formatting a null pointer with %s is
  // undefined; the callback below does receive the null.
  QV_TRACE("onPushMultiDeviceState,jsonString=%s", json ? json->c_str() : "");
  if (core_.m_callbacks.onReceiveMultiDeviceState) {
    core_.m_callbacks.onReceiveMultiDeviceState(&core_, json ? json->c_str() : nullptr);
  }
  return 0;
}

// Follows the same path as the device state push: a failed decode or a missing JSON reaches the
// callback as null. The text belongs to a local, so a callback that wants to keep it must copy it
// before returning.
int QVserviceManage::onPushPublishPresence(const MsgLiteInner& envelope) {
  PublishPresenceRespInner record;
  std::optional<std::string> json;
  if (TakeInnerRecord(envelope, record, Decipher::Never, nullptr) == 0) {
    json = qvproto::presenceJson(record);
  }
  QV_TRACE("onPushPublishPresence,jsonString=%s", json ? json->c_str() : "");
  if (core_.m_callbacks.onReceivePresence) {
    core_.m_callbacks.onReceivePresence(&core_, json ? json->c_str() : nullptr);
  }
  return 0;
}

int QVserviceManage::onSipMessageCmdData(const MsgLiteInner& envelope) {
  SipMessageCmdDataInner record;
  const int taken = TakeInnerRecord(envelope, record, Decipher::Never, nullptr);
  // Here a notice that cannot be taken ends the method before the callback, unlike the presence
  // and device pushes. The application therefore receives a non-null JSON string whenever this
  // callback runs.
  if (taken != 0) return taken == kNothingToDecode ? 0 : taken;
  const std::string json = qvproto::meetingNoticeJson(record);
  QV_TRACE("onSipMessageCmdData,var=%u,errcode=%d,jsonstr=%s \n", record.var(),
           static_cast<int32_t>(envelope.errorcode()), json.c_str());
  if (core_.m_callbacks.onReceiveMultimediaMeetingMessage) {
    // The record's var is handed over beside the JSON, so the callback can read it without parsing
    // the text. The envelope's error code goes only to the trace.
    core_.m_callbacks.onReceiveMultimediaMeetingMessage(&core_, record.var(), json.c_str());
  }
  return 0;
}
