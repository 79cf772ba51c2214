#pragma once

#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"

#include <cstdint>
#include <optional>
#include <string>

// Callback JSON of received customer-service records (envelope type 126).
namespace qvproto {

// Events whose content travels in msgData (3, 4, 5, 53, 124); every other event is a command.
bool isMcmMessageEvent(uint32_t event);

// A pushed message event, for onReceiveMcmMessage with the record's version. Only the first
// msgData element is reported; nothing without one. Keys in order: version, msgContent,
// msgType, msgFileName, msgFileUrl, mailTitle, msgDateCreated, osUnityAccount, userAccount,
// msgSender, chanType, agentAccount, agentId, transAgentId, userPhone, mcmEvent.
std::optional<std::string> mcmMessageJson(const MCMDataInner& record);

// A pushed command event, for onReceiveMcmCmdMessage with the record's event. Keys in order:
// event, agentStateOpt {optResult, optRetDes, optUserData}, msgDateCreated, osUnityAccount,
// userAccount, msgSender, chanType, agentAccount, agentId, transAgentId, userPhone, CCSType,
// nickName, krtCustomData, userdata, queueType, serviceCap, msgjsondata, queuecount, idlecount.
std::string mcmCommandJson(const MCMDataInner& record);

// The answer to a request, for onSendMcmMessage: queuecount and idlecount of event 98; nothing
// for any other event.
std::optional<std::string> mcmAnswerJson(const MCMDataInner& record);

}  // namespace qvproto
