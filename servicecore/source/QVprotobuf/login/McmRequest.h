#pragma once

#include "servicecore/source/QVprotobuf/login/MCMEventData.pb.h"

#include <cstdint>
#include <string>

// Fill rule of the customer-service desk request (MCMDataInner, envelope type 126).
namespace qvproto {

inline constexpr uint32_t kMcmType = 126;

// What the client API's sendMcmMessage hands down. Texts: null or empty means not given.
struct McmRequest {
  int event = 0;
  const char* account = nullptr;        // the desk or the user, by event
  const char* content = nullptr;        // the text of a message event
  const char* userData = nullptr;
  const char* jsonPayload = nullptr;    // passed through as msgjsondata
  const char* furtherValues = nullptr;  // a JSON object of further keys, looked up in any letter case
  const char* customData = nullptr;
};

// Fills `record` for `request`. `storedAgentId` is the core's agent id of the latest agent
// login (event 47): events that act as the logged-in agent carry it, and a filled event 47
// replaces it. Returns 0, or 171130 when the event is not a McmEvent, or an account, content,
// stored agent id or key that the event needs is missing; then nothing may be sent, the record
// is partly filled and `storedAgentId` is unchanged. A JSON value of the wrong kind counts as
// absent; a number key takes whole numbers from 0 to 4294967295 only.
int fillMcmData(MCMDataInner& record, const McmRequest& request, std::string& storedAgentId);

}  // namespace qvproto
