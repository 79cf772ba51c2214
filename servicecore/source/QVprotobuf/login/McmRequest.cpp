#include "servicecore/source/QVprotobuf/login/McmRequest.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"
#include "servicecore/source/QVprotobuf/login/TextArgument.h"
#include "servicecore/source/QVprotobuf/login/WireCodes.h"
#include "servicecore/source/QVprotobuf/login/RecordKinds.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qvproto {
namespace {

constexpr int kStartConsultation = 1;
constexpr int kUserMessage = 3;           // from the user to the desk
constexpr int kAgentLogin = 47;
constexpr int kForceTransfer = 92;

// Agent events about one user: the account names that user.
constexpr std::array kServesOneUser{55, 57, 67, 68, 69, 70, 71, 72, 73, 75, 87, 92, 105, 114, 118, 123};
// Agent events done as the logged-in agent.
constexpr std::array kActsAsStoredAgent{49, 65, 66, 67, 75, 87, 100, 102, 114, 123};
// Events that name another agent in "agentId" (114 in place of the stored one).
constexpr std::array kNeedsAgentIdKey{70, 92, 114, 118};
constexpr std::array kNeedsTransAgentIdKey{55, 92};

template <size_t N>
bool isIn(const std::array<int, N>& events, int event) {
  return std::find(events.begin(), events.end(), event) != events.end();
}

// cJSON looks object keys up without regard to letter case, as the desk's callers expect.
const char* textValue(const cJSON* values, const char* key) {
  const cJSON* item = cJSON_GetObjectItem(values, key);
  return cJSON_IsString(item) ? item->valuestring : nullptr;
}

bool numberValue(const cJSON* values, const char* key, uint32_t& number) {
  const cJSON* item = cJSON_GetObjectItem(values, key);
  if (!cJSON_IsNumber(item)) {
    return false;
  }
  const double value = item->valuedouble;
  if (!(value >= 0 && value <= UINT32_MAX) || std::floor(value) != value) {
    return false;
  }
  number = static_cast<uint32_t>(value);
  return true;
}

template <typename Setter>
void copyText(const cJSON* values, const char* key, Setter set) {
  if (const char* text = textValue(values, key)) {
    set(text);
  }
}

template <typename Setter>
void copyNumber(const cJSON* values, const char* key, Setter set) {
  if (uint32_t number = 0; numberValue(values, key, number)) {
    set(number);
  }
}

void fillAgentInfo(AgentInfoInner& info, const cJSON* values) {
  copyText(values, "agentId", [&](const char* v) { info.set_agentid(v); });
  copyNumber(values, "imState", [&](uint32_t v) { info.set_imstate(v); });
  copyNumber(values, "telState", [&](uint32_t v) { info.set_telstate(v); });
  copyText(values, "number", [&](const char* v) { info.set_number(v); });
  copyText(values, "pushVoipacc", [&](const char* v) { info.set_pushvoipacc(v); });
  copyText(values, "queueType", [&](const char* v) { info.set_queuetype(v); });
  copyText(values, "userInfoCallbackurl", [&](const char* v) { info.set_userinfocallbackurl(v); });
  copyNumber(values, "delayCall", [&](uint32_t v) { info.set_delaycall(v); });
  copyNumber(values, "answerTimeout", [&](uint32_t v) { info.set_answertimeout(v); });
  copyText(values, "queuePriority", [&](const char* v) { info.set_queuepriority(v); });
  copyNumber(values, "maxImUser", [&](uint32_t v) { info.set_maximuser(v); });
  copyNumber(values, "agentServerMode", [&](uint32_t v) { info.set_agentservermode(v); });
}

// The keys of the further values. Returns false when a key the event needs is missing.
bool fillFromValues(MCMDataInner& record, int event, const cJSON* values) {
  copyText(values, "userPhone", [&](const char* v) { record.set_userphone(v); });
  copyText(values, "nickName", [&](const char* v) { record.set_nickname(v); });
  copyNumber(values, "CCSType", [&](uint32_t v) { record.set_ccstype(v); });
  copyNumber(values, "serviceCap", [&](uint32_t v) { record.set_servicecap(v); });
  copyText(values, "chanType", [&](const char* v) { record.set_chantype(v); });
  if (event == kAgentLogin) {
    fillAgentInfo(*record.mutable_agentinfo(), values);
    return true;
  }
  copyNumber(values, "queueType", [&](uint32_t v) { record.set_queuetype(v); });
  if (isIn(kNeedsAgentIdKey, event)) {
    const char* agentId = textValue(values, "agentId");
    if (agentId == nullptr) {
      return false;
    }
    record.set_agentid(agentId);
  }
  if (isIn(kNeedsTransAgentIdKey, event)) {
    const char* transAgentId = textValue(values, "transAgentId");
    if (transAgentId == nullptr) {
      return false;
    }
    record.set_transagentid(transAgentId);
  }
  return true;
}

}  // namespace

int fillMcmData(MCMDataInner& record, const McmRequest& request, std::string& storedAgentId) {
  const int event = request.event;
  if (event == kUserMessage || event == kAgentMessage) {
    if (!given(request.account) || !given(request.content)) {
      return kArgumentMissing;
    }
    MSGDataInner* message = record.add_msgdata();
    message->set_msgtype(kTextMessage);
    message->set_msgcontent(request.content);
    if (event == kUserMessage) {
      record.set_osunityaccount(request.account);
    } else {
      record.set_useraccount(request.account);
    }
  } else if (event == kStartConsultation) {
    if (!given(request.account)) {
      return kArgumentMissing;
    }
    record.set_osunityaccount(request.account);
  } else if (isIn(kServesOneUser, event)) {
    if (!given(request.account)) {
      return kArgumentMissing;
    }
    record.set_useraccount(request.account);
  }

  if (!McmEvent_IsValid(event)) {
    return kArgumentMissing;
  }
  record.set_event(static_cast<uint32_t>(event));
  if (given(request.userData)) {
    record.set_userdata(request.userData);
  }
  if (given(request.jsonPayload)) {
    record.set_msgjsondata(request.jsonPayload);
  }
  if (given(request.customData)) {
    record.set_krtcustomdata(request.customData);
  }

  if (isIn(kActsAsStoredAgent, event) || event == kForceTransfer) {
    if (storedAgentId.empty()) {
      return kArgumentMissing;
    }
    if (event == kForceTransfer) {
      record.set_operatoragentid(storedAgentId);
    } else {
      record.set_agentid(storedAgentId);
    }
  }

  // Without further values, or with text that is not JSON, no key is copied and none demanded.
  if (given(request.furtherValues)) {
    JsonPtr values(cJSON_Parse(request.furtherValues));
    // Text that parses but is not an object has no keys.
    const cJSON* object = cJSON_IsObject(values.get()) ? values.get() : nullptr;
    if (values && !fillFromValues(record, event, object)) {
      return kArgumentMissing;
    }
  }
  // An agent login whose values lack "agentId" would leave agentInfo incomplete, which cannot
  // be framed; refuse it like any other missing key.
  if (!record.IsInitialized()) {
    return kArgumentMissing;
  }
  if (event == kAgentLogin && record.has_agentinfo()) {
    storedAgentId = record.agentinfo().agentid();
  }
  return 0;
}

}  // namespace qvproto
