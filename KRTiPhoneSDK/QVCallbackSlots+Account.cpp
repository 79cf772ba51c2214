// Slots of the login and of the account's person info, user states and devices.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "KRTiPhoneSDK/QVCallbackBridge.h"
#include "KRTiPhoneSDK/QVCallbackSlots.h"
#include "KRTiPhoneSDK/QVDevice.h"
#include "KRTiPhoneSDK/QVPersonInfo.h"
#include "platform/foundation/format.h"
#include "platform/foundation/json.h"

namespace {

// Carries login results, account answers and device notices from the core to the facade. Each slot
// copies its text with coreText before it returns, and a parse-queue item turns the copy into
// model objects. Person info, user states and device lists then go to the main thread in a
// QVResultDictionary; the connect report enters the facade on the parse queue itself, and the
// logout posts its own block to the main thread. Text that does not parse still yields a result,
// with an empty list or a model left as it was made.
void printAccountSlotLine(const std::string& line) {
  if (const auto device = QVDevice::current()) device->printDebugLog(line);
}

// The own devices under "devices" of an answer or notice; empty when it has none.
std::vector<std::shared_ptr<QVMultiDeviceState>> multiDeviceStates(const std::string& json) {
  std::vector<std::shared_ptr<QVMultiDeviceState>> devices;
  const auto parsed = foundation::json::parse(json);
  // Unparsable text and a missing or non-array "devices" both end in the same empty list, so a
  // caller cannot tell them from an account without other devices.
  if (!parsed) return devices;
  const foundation::Value& list = foundation::get(*parsed, "devices");
  if (!list.is_array()) return devices;
  // Each element gives one entry, in the order of the answer; nothing is filtered or merged, so a
  // device listed twice appears twice.
  for (const auto& element : list) {
    auto device = foundation::make<QVMultiDeviceState>();
    // Only state 1 counts as online: 0, 2 or any other number gives false.
    device->setIsOnline(foundation::intValue(foundation::get(element, "state")) == 1);
    device->setDeviceType(foundation::longLongValue(foundation::get(element, "deviceType")));
    devices.push_back(std::move(device));
  }
  return devices;
}

}  // namespace

namespace qvslot {

void onConnect(uint32_t clientNo, int32_t reason, const char* json) {
  printAccountSlotLine(foundation::format("onConnect clientNo=%d,reason=%d,json=%s", clientNo, reason, qvbridge::coreText(json)));
  // The lambda owns its own copy of the text, because it runs after the slot has returned to the
  // core. The report is handed over on the parse queue, so onConnectReport must not count on being
  // on the main thread.
  qvbridge::onParseQueue([clientNo, reason, text = qvbridge::coreText(json)](QVDevice& device) {
    device.onConnectReport(clientNo, reason, text);
  });
}

void onLogOut(uint32_t clientNo, int32_t reason) {
  qvbridge::onParseQueue([clientNo, reason](QVDevice& device) {
    device.printDebugLog(foundation::format("onLogOut clientNo=%d,reason=%d", clientNo, reason));
    const QVError error = QVError::errorWithCode(reason);
    // The block holds the facade weakly: if the facade goes away before the main thread gets to
    // it, lock() gives null and the logout is not reported. It posts by itself because
    // reportLogoutBlock takes a client number and an error, not the dictionary that onMainThread
    // passes.
    device.performBlockOnMainThread([weak = device.weakSelf<QVDevice>(), clientNo, error] {
      if (const auto current = weak.lock()) current->reportLogoutBlock(clientNo, error);
    });
  });
}

void onSetPersonInfo(uint32_t clientNo, int32_t reason, uint64_t version) {
  qvbridge::onParseQueue([clientNo, reason, version](QVDevice& device) {
    device.printDebugLog(
        foundation::format("onSetPersonInfo clientNo=%d,reason=%d,version=%lld", clientNo, reason, version));
    QVResultDictionary result(clientNo, reason);
    // The version travels as the number the core gave; there is no JSON in this answer, so the
    // item only packs it.
    result.set(kQVResultCallbackData, version);
    qvbridge::onMainThread(device, &QVDevice::onSetPersonInfo, std::move(result));
  });
}

void onGetPersonInfo(uint32_t clientNo, int32_t reason, const char* json) {
  const std::string text = qvbridge::coreText(json);
  printAccountSlotLine(foundation::format("onGetPersonInfo clientNo=%d,reason=%d,jsonString=%s", clientNo, reason, text));
  qvbridge::onParseQueue([clientNo, reason, text](QVDevice& device) {
    // Made before the parse, so the handler gets an info object even when the text is unreadable;
    // the setters below are then skipped and the object keeps its initial values.
    auto info = foundation::make<QVPersonInfo>();
    if (const auto parsed = foundation::json::parse(text)) {
      device.printDebugLog(foundation::format("onGetPersonInfo jsonObject=%@", foundation::json::pretty(*parsed)));
      info->setNickName(foundation::textOf(foundation::get(*parsed, "nickname")));
      info->setBirth(foundation::textOf(foundation::get(*parsed, "birth")));
      info->setSign(foundation::textOf(foundation::get(*parsed, "sign")));
      info->setVersion(foundation::unsignedValue(foundation::get(*parsed, "version")));
      // Folds the answer into two values: 2 stays 2, and everything else becomes 1, so 0 or 3 also
      // gives 1.
      info->setSex(foundation::intValue(foundation::get(*parsed, "sex")) == 2 ? 2 : 1);
    }
    QVResultDictionary result(clientNo, reason);
    result.set(kQVResultCallbackData, info);
    qvbridge::onMainThread(device, &QVDevice::onGetPersonInfoData, std::move(result));
  });
}

void onGetUserState(uint32_t clientNo, int32_t reason, const char* json) {
  const std::string text = qvbridge::coreText(json);
  printAccountSlotLine(foundation::format("onGetUserState clientNo=%d,reason=%d,jsonString=%s", clientNo, reason, text));
  qvbridge::onParseQueue([clientNo, reason, text](QVDevice& device) {
    std::vector<std::shared_ptr<QVUserState>> states;
    const auto parsed = foundation::json::parse(text);
    // The conditional mixes a lookup with a fresh Value, so it yields a temporary, which the const
    // reference keeps alive to the end of the item. Unparsable text gives the fresh Value, and the
    // array check decides whether there is anything to read.
    const foundation::Value& users = parsed ? foundation::get(*parsed, "users") : foundation::Value();
    if (users.is_array()) {
      for (const auto& element : users) {
        auto state = foundation::make<QVUserState>();
        state->setUserAcc(foundation::textOf(foundation::get(element, "useracc")));
        state->setIsOnline(foundation::intValue(foundation::get(element, "state")) == 1);
        state->setNetwork(foundation::longLongValue(foundation::get(element, "network")));
        state->setDeviceType(foundation::longLongValue(foundation::get(element, "device")));
        states.push_back(std::move(state));
      }
    }
    QVResultDictionary result(clientNo, reason);
    // Set whether or not a user was found, so the handler finds a list, possibly empty, next to
    // the reason.
    result.set(kQVResultCallbackData, std::move(states));
    qvbridge::onMainThread(device, &QVDevice::onGetUserState, std::move(result));
  });
}

void onGetOnlineMultiDevice(uint32_t clientNo, int32_t reason, const char* json) {
  const std::string text = qvbridge::coreText(json);
  printAccountSlotLine(
      foundation::format("onGetOnlineMultiDevice clientNo=%d,reason=%d,jsonString=%s", clientNo, reason, text));
  qvbridge::onParseQueue([clientNo, reason, text](QVDevice& device) {
    QVResultDictionary result(clientNo, reason);
    result.set(kQVResultCallbackData, multiDeviceStates(text));
    qvbridge::onMainThread(device, &QVDevice::onCallbackReason_CallBackData, std::move(result));
  });
}

void onReceiveMultiDeviceState(const char* json) {
  const std::string text = qvbridge::coreText(json);
  printAccountSlotLine(foundation::format("onReceiveMultiDeviceState jsonString=%s", text));
  qvbridge::onParseQueue([text](QVDevice& device) {
    // A notice answers no request, so the dictionary is made without a client number and reason,
    // unlike that of onGetOnlineMultiDevice, which carries the same kind of list.
    QVResultDictionary result;
    result.set(kQVResultCallbackData, multiDeviceStates(text));
    qvbridge::onMainThread(device, &QVDevice::onMessage_ReceiveMultiDevicesState, std::move(result));
  });
}

}  // namespace qvslot
