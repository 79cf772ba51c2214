#include "servicecore/source/KRTClient.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "servicecore/source/KRTCallbackBridge.h"
#include "servicecore/source/QVTransport.h"
#include "servicecore/source/QVVoiceClipEncoder.h"
#include "servicecore/source/common.h"
#include "servicecore/source/qverrors.h"
#include "servicecore/source/qvinterface.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_files.h"
#include "servicecore/source/servicecore_globals.h"
#include "servicecore/source/servicecore_link.h"
#include "servicecore/source/servicecore_trace.h"

namespace KRTClient {
namespace {

// Time the logout of unInitialize gets to leave before the link is torn down.
constexpr int32_t kLogoutGraceMicroseconds = 300000;

std::atomic<QVCore*> liveCore{nullptr};

const char* versionText() {
  static const std::string text = [] {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%s#%s#%s#%s#%s#%s %s", "5.2.2.9", "iOS", "arm",
                  "voice=true", "video=true", "Mar 15 2016", "15:03:43");
    return std::string(buffer);
  }();
  return text.c_str();
}

const char* networkTypeName(int32_t type) {
  static const char* const kNames[] = {"NONE", "WIFI", "4G", "3G", "2G", "LAN"};
  return type >= 0 && type <= 5 ? kNames[type] : "unkonw";
}

bool given(const char* text) { return text && *text; }

void stopAndDestroy(QVCore* core) {
  qvcore_stop(core);
  qvcore_destroy(core);
}

}  // namespace

QVCore* core() { return liveCore.load(); }

int initialize(const KRTClientCallbacks* callbackTable) {
  qv_trace_set_line_callback(krt_trace_forwarder);
  const char* version = versionText();
  if (!callbackTable) return kErrNullArgument;
  if (core()) return kErrCoreExists;

  krt_set_client_callbacks(*callbackTable);
  QVCore* created = qvcore_new(krt_core_callbacks());
  if (!created) return kErrCoreNotCreated;
  liveCore.store(created);
  QV_TRACE("initialize, version[%s] \n", version);
  if (qv_trace_enabled()) {
    created->m_callStateMachine->setMediaTrace(true, qv_media_trace_path().c_str(),
                                               krt_trace_forwarder);
  }
  created->m_callStateMachine->RunCallStateMachine();
  return 0;
}

int unInitialize() {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  QV_TRACE(" unInitialize\n");
  if (linkEnabled) {
    uint32_t clientNo = 0;
    logout(&clientNo);
    SleepMicroseconds(kLogoutGraceMicroseconds);
  }
  if (qv_trace_enabled()) current->m_callStateMachine->setMediaTrace(false, nullptr, nullptr);
  liveCore.store(nullptr);
  stopAndDestroy(current);
  linkEnabled = false;
  // Its session ends with it, answered or not: a core made later has logged nobody in, and a
  // relogin of its own before the client's first login would sign in no one and cancel that
  // login.
  g_bAuthState = false;
  reloginClientNo = 0;
  QV_TRACE("unInitialize finished\n");
  return 0;
}

int login(uint32_t* clientNo, const char* userName, const char* token, const char* appId,
          int32_t device, const char* imei, int32_t networkType, int32_t mode, int32_t authType,
          const char* timestamp) {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  linkEnabled = true;
  return qvcore_login(current, clientNo, userName, token, appId, device, imei, networkType, mode,
                      authType, timestamp);
}

int logout(uint32_t* clientNo) {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  QV_TRACE("Disconnect to KRT\n");
  linkEnabled = false;
  return qvcore_logout(current, clientNo);
}

void setNetworkType(int32_t type, int32_t subtype, const char* ip, const char* netId,
                    bool forceReconnect) {
  if (ip && netId) {
    QV_TRACE("setNetworkType (networktype=%s,ip=%s,netId=%s,forceReconnect=%d)\n",
             networkTypeName(type), ip, netId, forceReconnect);
  } else {
    QV_TRACE("setNetworkType (networktype=%s,forceReconnect=%d)\n", networkTypeName(type),
             forceReconnect);
  }
  if (QVCore* current = core()) {
    qvcore_set_network_type(current, type, subtype, ip, netId, forceReconnect);
    return;
  }
  g_NetworkType = type;
  g_NetSubType = subtype;
  if (given(ip)) g_NetIP = ip;
  if (given(netId)) qvcore_set_net_id(netId);
}

void iphoneFrontToBack() {
  if (QVCore* current = core()) qvcore_iphoneFrontToBack(current);
}

int setServerArr(const char* serverXmlPath, const char* sdkVersion, int32_t isSandbox) {
  QVCore* current = core();
  return current ? qvcore_set_ServerArr(current, serverXmlPath, sdkVersion, isSandbox) : kErrNoCore;
}

int setServiceAddr(const char* softVersion, const char* connectorIp, int32_t connectorPort,
                   const char* fileServerIp, int32_t fileServerPort) {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  return qvcore_set_service_addr(current, softVersion, connectorIp, connectorPort, fileServerIp,
                                 fileServerPort);
}

int setServerFileDns(bool enable, const char* host, int32_t port) {
  QVCore* current = core();
  return current ? qvcore_set_serverfile_dns(current, enable, host, port) : kErrNoCore;
}

void setPrivateCloud(const char* companyId, const char* companyPwd) {
  if (!companyId || !companyPwd) return;
  QV_TRACE("setPrivateCloud companyID=%s, companyPwd=%s\n", companyId,
           qv_trace_secret(companyPwd));
  qvcore_set_company_account(companyId, companyPwd);
}

int setEncryptEnabled(bool enable) {
  QV_TRACE("setEncryptEnabled enable=%d\n", enable);
  QVCore* current = core();
  if (!current) return kErrNoCore;
  current->m_encryptEnabled = enable;
  return 0;
}

void setTraceFlag(bool enable, const char* logPath, int32_t level, const char* logPath2,
                  const char* logPath3, int32_t policy, int64_t timeOutStamp) {
  qv_trace_configure(enable, logPath, level, logPath2, logPath3, policy, timeOutStamp);
  QVCore* current = core();
  if (!current) return;
  if (enable) {
    current->m_callStateMachine->setMediaTrace(true, qv_media_trace_path().c_str(),
                                               krt_trace_forwarder);
  } else {
    current->m_callStateMachine->setMediaTrace(false, nullptr, nullptr);
  }
}

const char* getVersion() { return versionText(); }

bool isVoipSupported() { return true; }

int encryptData(char* out, int32_t outSize, const char* in, const char* key) {
  QVCore* current = core();
  return current ? qvcore_encrypt(current, out, outSize, in, key) : kErrNoCore;
}

void setGeographical(float latitude, float longitude) {
  QV_TRACE("setGeographical latitude=%f, longitude=%f\n", latitude, longitude);
  g_latitude = latitude;
  g_longitude = longitude;
}

int uploadUserDeviceDetail(uint32_t* clientNo, const char* companyId, const char* companyPwd,
                           const char* device, const char* mac, const char* imsi,
                           const char* phoneNumber, const char* pushToken, int32_t latitude,
                           int32_t longitude) {
  QVCore* current = core();
  if (!current) return kErrNoCore;
  setGeographical(static_cast<float>(latitude / 1000.0), static_cast<float>(longitude / 1000.0));
  return qvcore_uploadUserDeviceDetail(current, clientNo, companyId, companyPwd, device, mac,
                                       imsi, phoneNumber, pushToken, latitude, longitude);
}

int amrEncoderInit() {
  const QVVoiceClipEncoder encoder = qvcore_voice_clip_encoder();
  return encoder.create ? encoder.create() : kQVNoVoiceClipEncoder;
}

int amrEncoderExit() {
  const QVVoiceClipEncoder encoder = qvcore_voice_clip_encoder();
  return encoder.free ? encoder.free() : kQVNoVoiceClipEncoder;
}

int amrEncoderReset(int32_t dtx) {
  const QVVoiceClipEncoder encoder = qvcore_voice_clip_encoder();
  return encoder.init ? encoder.init(dtx) : kQVNoVoiceClipEncoder;
}

int amrEncode(const int16_t* pcm, int16_t samples, uint8_t* out, int16_t mode) {
  const QVVoiceClipEncoder encoder = qvcore_voice_clip_encoder();
  return encoder.encodeFrame ? encoder.encodeFrame(pcm, samples, out, mode) : kQVNoVoiceClipEncoder;
}

void resetProcessState() {
  if (QVCore* current = liveCore.exchange(nullptr)) stopAndDestroy(current);
  krt_clear_client_callbacks();
  qv_trace_reset();
  qvcore_reset_globals();
  qvcore_reset_services();
  qvcore_set_transport(nullptr);
  qvcore_set_voice_clip_encoder(nullptr);
}

}  // namespace KRTClient
