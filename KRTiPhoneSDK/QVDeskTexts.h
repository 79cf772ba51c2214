#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

// The texts the desk requests carry: JSON objects of further values for the core, and the free
// custom data of reservations. Values are quoted as JSON strings, so that what a user typed
// cannot end a string early; for ordinary values the bytes are those the desk has always read
// ("{"queueType":2}", "{"agentId":"a1", "CCSType":3}"). Numbers travel as their low 32 bits.
namespace qvdesk {

std::string quoted(const std::string& text);
std::string queueTypeOptions(int64_t queueType);
std::string agentIdOptions(const std::string& agentId);
std::string channelOptions(const std::string& agentId, const std::string& chanType);
std::string transferOptions(const std::string& toAgentId, int64_t queueType);
std::string forceTransferOptions(const std::string& fromAgentId, const std::string& toAgentId);
// No phone number is sent as "(null)", as the desk expects.
std::string phoneOptions(const std::optional<std::string>& phone);
// Free text for the server: its members are separated by a semicolon, as the desk reads it.
std::string reservationData(const std::string& keyType, const std::string& keyWord);
std::string managerOptions(const std::string& agentId, int64_t ccsType);
// The agent's settings (a dictionary or null), then its id, service capability and, when given,
// queue type; indented JSON.
std::string agentLoginOptions(const std::string& agentId, int64_t serverCap, const std::string& queueType,
                              const foundation::Value& agentInfo);

}  // namespace qvdesk
