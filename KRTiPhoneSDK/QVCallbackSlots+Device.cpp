// Slots of the device and the client's state.

#include <string>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVDeviceSettings.h"
#include "KRTiPhoneSDK/QVShareData.h"
#include "platform/foundation/files.h"
#include "platform/foundation/format.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/text.h"
#include "platform/foundation/user_defaults.h"
#include "servicecore/source/KRTClient.h"
#include "servicecore/source/qverrors.h"

namespace {

// Where the server's trace switch writes the core's trace.
constexpr const char* kServerTraceFile = "sdk2015v5.1.9.log";
constexpr const char* kServerExceptionLogFile = "exception.log";

// Writes the line on the calling thread, without waiting for the parse queue; without a facade the
// line is lost.
void printWithCurrentDevice(const std::string& line) {
  if (const auto device = QVDevice::current()) device->printDebugLog(line);
}

}  // namespace

namespace qvslot {

void onPrintLog(const char* text) {
  // A line that is not valid UTF-8 is dropped whole; it is not repaired by coreText as the texts
  // of other slots are.
  if (!text || !foundation::text::isValidUtf8(text)) return;
  qvbridge::onParseQueue([line = std::string(text)](QVDevice& device) { device.printDebugLog(line); });
}

void onReportDevice(uint32_t clientNo, int32_t reason) {
  printWithCurrentDevice(foundation::format("onReportDevice clientNo=%d,reason=%d", clientNo, reason));
  // Held, not borrowed: the report comes on a file client's thread, and the end of main may drop
  // the shared defaults while it writes.
  const auto defaults = foundation::Shared<foundation::UserDefaults>::instance();
  // Success is stored as kAnswerOk instead of 0; any other reason is stored unchanged.
  defaults->set(kQVDeviceInfoReportKey, reason == 0 ? kAnswerOk : reason);
  defaults->synchronize();
}

void onGetMessageVersion(uint64_t* version) {
  // Answers the core through the pointer before returning, so this cannot be moved to the parse
  // queue: the core would read the value before the item had set it.
  if (version) *version = QVShareData::sharedInstance()->version();
}

void onReceiveServerEnableTrace(bool enable, int32_t level, int32_t policy, int64_t deadline) {
  printWithCurrentDevice(
      foundation::format("onReceiveServerEnableTrace %d %d %d %ld", enable, level, policy, deadline));
  const std::string documents = foundation::files::documentsDir();
  const std::string traceFile = documents + "/" + kServerTraceFile;
  const std::string exceptionLog = documents + "/" + kServerExceptionLogFile;
  // The paths are locals of this slot, so the pointers from c_str() are good only until it
  // returns.
  KRTClient::setTraceFlag(enable, traceFile.c_str(), level, exceptionLog.c_str(), "", policy, deadline);
}

void onLvsAddress(const char* host, int32_t port) {
  const auto device = QVDevice::current();
  if (!device) return;
  // Three cases: no host gives the configured fallback address, a port below 1 gives the host
  // alone, and otherwise both are joined, so host "lvs" with port 8080 becomes "lvs:8080". The
  // facade is told directly on the core's thread, not through the queue.
  if (!host || !*host) {
    device->onChoiceLvsIP(QVDeviceSettings::current()->fallbackLvsAddress);
  } else if (port < 1) {
    device->onChoiceLvsIP(host);
  } else {
    device->onChoiceLvsIP(foundation::format("%s:%d", host, port));
  }
}

}  // namespace qvslot
