/*
 * Writes the small JSON-like texts that go with desk requests. Most are joined by hand, which
 * fixes the order and spacing of their members, with strings escaped through cJSON and numbers cut
 * to 32 bits. The agent login is the exception: it is built as a value and printed as a whole.
 */
#include "KRTiPhoneSDK/QVDeskTexts.h"

#include <cjson/cJSON.h>

#include "platform/foundation/json.h"

namespace qvdesk {
namespace {

// The template's "%d".
std::string lowBits(int64_t number) { return std::to_string(static_cast<int32_t>(number)); }

}  // namespace

// Adds the surrounding quotes too, so callers must not: a"b becomes "a\"b". If cJSON cannot create
// or print the string, an empty JSON string is returned, which keeps the text around it well
// formed.
std::string quoted(const std::string& text) {
  cJSON* value = cJSON_CreateString(text.c_str());
  char* printed = value ? cJSON_PrintUnformatted(value) : nullptr;
  std::string result = printed ? printed : "\"\"";
  cJSON_free(printed);
  cJSON_Delete(value);
  return result;
}

// A queueType of 4294967298 (2^32 + 2) is written as 2.
std::string queueTypeOptions(int64_t queueType) { return "{\"queueType\":" + lowBits(queueType) + "}"; }

std::string agentIdOptions(const std::string& agentId) { return "{\"agentId\":" + quoted(agentId) + "}"; }

std::string channelOptions(const std::string& agentId, const std::string& chanType) {
  return "{\"agentId\":" + quoted(agentId) + ",\"chanType\":" + quoted(chanType) + "}";
}

std::string transferOptions(const std::string& toAgentId, int64_t queueType) {
  return "{\"transAgentId\":" + quoted(toAgentId) + ",\"queueType\":" + lowBits(queueType) + "}";
}

std::string forceTransferOptions(const std::string& fromAgentId, const std::string& toAgentId) {
  return "{\"agentId\":" + quoted(fromAgentId) + ",\"transAgentId\":" + quoted(toAgentId) + "}";
}

// A missing phone and an empty one differ: the first gives "(null)", the second "".
std::string phoneOptions(const std::optional<std::string>& phone) {
  return "{\"userPhone\":" + quoted(phone.value_or("(null)")) + "}";
}

std::string reservationData(const std::string& keyType, const std::string& keyWord) {
  return "{\"keyType\":" + quoted(keyType) + ";\"reservedKey\":" + quoted(keyWord) + "}";
}

std::string managerOptions(const std::string& agentId, int64_t ccsType) {
  return "{\"agentId\":" + quoted(agentId) + ", \"CCSType\":" + lowBits(ccsType) + "}";
}

std::string agentLoginOptions(const std::string& agentId, int64_t serverCap, const std::string& queueType,
                              const foundation::Value& agentInfo) {
  foundation::Value login = agentInfo.is_object() ? agentInfo : foundation::Value::object();
  // Set after the copy, so these values replace members of the same name in agentInfo. An empty
  // queueType leaves one from agentInfo standing.
  login["agentId"] = agentId;
  login["serviceCap"] = serverCap;
  if (!queueType.empty()) login["queueType"] = queueType;
  return foundation::json::pretty(login);
}

}  // namespace qvdesk
