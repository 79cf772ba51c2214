// Slots of the customer-service desk (44-46): each logs and copies on the core's thread and
// hands its text to the facade on the parse queue.

#include <string>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"

namespace qvslot {

// Brings desk events to the facade by two roads. A send report is parsed on the parse queue and
// reaches the main thread as a dictionary, while received messages and commands go to the facade
// as raw text on the parse queue, where the facade decodes them. Each slot stops at once when
// there is no facade.
void onSendMcmMessage(uint32_t clientNo, int32_t reason, const char* json) {
  const auto device = QVDevice::current();
  if (!device) return;
  const std::string text = qvbridge::coreText(json);
  device->printDebugLog(foundation::format("onSendMcmMessage tcpid=%d,reason=%d,jsonstring=%s", clientNo, reason, text));
  qvbridge::onParseQueue([clientNo, reason, text](QVDevice& facade) {
    auto parsed = foundation::json::parse(text);
    QVResultDictionary result(clientNo, reason);
    // The handler is given a JSON object in every case: text that does not parse, or parses to
    // something else such as a list, is replaced by an empty object.
    result.set(kQVResultCallbackData,
               parsed && parsed->is_object() ? std::move(*parsed) : foundation::Value::object());
    qvbridge::onMainThread(facade, &QVDevice::onMCMMessageSendReport, std::move(result));
  });
}

void onReceiveMcmMessage(uint64_t /*version: the record's own is used*/, const char* json) {
  const auto device = QVDevice::current();
  if (!json || !device) return;
  device->printDebugLog(foundation::format("onReceiveMcmMessage jsonString=%s", json));
  qvbridge::onParseQueue([text = qvbridge::coreText(json)](QVDevice& facade) { facade.onReceiveMcmMessage(text); });
}

void onReceiveMcmCmdMessage(uint64_t event, const char* json) {
  const auto device = QVDevice::current();
  // Empty text is dropped here as well as null, whereas onReceiveMcmMessage drops only null and
  // passes an empty text on.
  if (!json || !*json || !device) return;
  device->printDebugLog(foundation::format("onReceiveMcmCmdMessage event=%llu jsonstring=%s", event, json));
  qvbridge::onParseQueue([event, text = qvbridge::coreText(json)](QVDevice& facade) {
    facade.onReceiveMcmCmdMessage(event, text);
  });
}

}  // namespace qvslot
