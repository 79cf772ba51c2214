// Slots of chat messages: send reports, pushed records, version notices and sync answers.

#include <cstdint>
#include <string>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/format.h"

namespace {

// The line is only formatted when the log is on: records can be long, and most runs log nothing.
template <class... Args>
void printMessageSlotLine(const char* format, const Args&... args) {
  const auto device = QVDevice::current();
  if (device && device->isOpenLog()) device->printDebugLog(foundation::format(format, args...));
}

}  // namespace

namespace qvslot {

void onSendMessage(uint32_t clientNo, int32_t reason) {
  qvbridge::onParseQueue([clientNo, reason](QVDevice& device) {
    device.printDebugLog(foundation::format("onSendMessage tcpid=%d,reason=%d", clientNo, reason));
    qvbridge::onMainThread(device, &QVDevice::onMessageSendReport, QVResultDictionary(clientNo, reason));
  });
}

void onReceiveMessage(uint64_t version, const char* json) {
  if (!json) return;
  printMessageSlotLine("onReceiveMessage jsonString=%s", json);
  qvbridge::onParseQueue([version, text = qvbridge::coreText(json)](QVDevice& device) {
    device.onReceiveMessage(version, text);
  });
}

void onReceiveMessageVersion(uint64_t version) {
  qvbridge::onParseQueue([version](QVDevice& device) { device.onReceiveMessageVersion(version); });
}

void onSyncMessage(uint32_t clientNo, int32_t reason, const char* json) {
  const std::string text = qvbridge::coreText(json);
  printMessageSlotLine("onSyncMessage clientNo=%d,reason=%d,jsonString=%s", clientNo, reason, text);
  qvbridge::onParseQueue([clientNo, reason, text](QVDevice& device) { device.onSyncMessage(clientNo, reason, text); });
}

}  // namespace qvslot
