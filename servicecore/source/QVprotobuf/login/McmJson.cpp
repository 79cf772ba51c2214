#include "servicecore/source/QVprotobuf/login/McmJson.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"
#include "servicecore/source/QVprotobuf/login/RecordKinds.h"

namespace qvproto {
namespace {

constexpr uint32_t kFirstAgentEvent = 47;
constexpr uint32_t kQueueCounts = 98;

// Keys that message and command events share, "msgDateCreated" to "userPhone". "msgSender"
// repeats osUnityAccount when `senderIsDesk`, else userAccount, and is left out when that
// account is absent even if the other one is there.
void addParties(cJSON* object, const MCMDataInner& record, bool senderIsDesk) {
  if (record.has_msgdatecreated()) {
    addText(object, "msgDateCreated", record.msgdatecreated());
  }
  if (record.has_osunityaccount()) {
    addText(object, "osUnityAccount", record.osunityaccount());
  }
  if (record.has_useraccount()) {
    addText(object, "userAccount", record.useraccount());
  }
  if (senderIsDesk ? record.has_osunityaccount() : record.has_useraccount()) {
    addText(object, "msgSender", senderIsDesk ? record.osunityaccount() : record.useraccount());
  }
  if (record.has_chantype()) {
    addText(object, "chanType", record.chantype());
  }
  if (record.has_agentaccount()) {
    addText(object, "agentAccount", record.agentaccount());
  }
  if (record.has_agentid()) {
    addText(object, "agentId", record.agentid());
  }
  if (record.has_transagentid()) {
    addText(object, "transAgentId", record.transagentid());
  }
  if (record.has_userphone()) {
    addText(object, "userPhone", record.userphone());
  }
}

void addCounts(cJSON* object, const MCMDataInner& record) {
  if (record.has_queuecount()) {
    addNumber(object, "queuecount", record.queuecount());
  }
  if (record.has_idlecount()) {
    addNumber(object, "idlecount", record.idlecount());
  }
}

}  // namespace

bool isMcmMessageEvent(uint32_t event) {
  return event == 3 || event == 4 || event == 5 || event == 53 || event == 124;
}

std::optional<std::string> mcmMessageJson(const MCMDataInner& record) {
  if (record.msgdata_size() == 0) {
    return std::nullopt;
  }
  const MSGDataInner& message = record.msgdata(0);
  JsonPtr root = makeJsonObject();
  cJSON* object = root.get();
  addNumber(object, "version", record.version());
  if (message.has_msgcontent()) {
    addBase64(object, "msgContent", message.msgcontent());
  }
  if (message.has_msgtype()) {
    addNumber(object, "msgType", message.msgtype());
  }
  if (message.has_msgfilename()) {
    addText(object, "msgFileName", message.msgfilename());
  }
  if (message.has_msgfileurl()) {
    addText(object, "msgFileUrl", message.msgfileurl());
  }
  if (message.has_mailtitle()) {
    addText(object, "mailTitle", message.mailtitle());
  }
  addParties(object, record, record.event() == kAgentMessage);
  addNumber(object, "mcmEvent", record.event());
  return printJson(object);
}

std::string mcmCommandJson(const MCMDataInner& record) {
  JsonPtr root = makeJsonObject();
  cJSON* object = root.get();
  addNumber(object, "event", record.event());
  if (record.has_agentstateopt()) {
    const AgentStateOptInner& state = record.agentstateopt();
    cJSON* stateObject = addObject(object, "agentStateOpt");
    if (state.has_optresult()) {
      addNumber(stateObject, "optResult", state.optresult());
    }
    if (state.has_optretdes()) {
      addText(stateObject, "optRetDes", state.optretdes());
    }
    if (state.has_optuserdata()) {
      addBase64(stateObject, "optUserData", state.optuserdata());
    }
  }
  addParties(object, record, record.event() < kFirstAgentEvent);
  if (record.has_ccstype()) {
    addNumber(object, "CCSType", record.ccstype());
  }
  if (record.has_nickname()) {
    addText(object, "nickName", record.nickname());
  }
  if (record.has_krtcustomdata()) {
    addText(object, "krtCustomData", record.krtcustomdata());
  }
  if (record.has_userdata()) {
    addText(object, "userdata", record.userdata());
  }
  if (record.has_queuetype()) {
    addNumber(object, "queueType", record.queuetype());
  }
  if (record.has_servicecap()) {
    addNumber(object, "serviceCap", record.servicecap());
  }
  if (record.has_msgjsondata()) {
    addBase64(object, "msgjsondata", record.msgjsondata());
  }
  addCounts(object, record);
  return printJson(object);
}

std::optional<std::string> mcmAnswerJson(const MCMDataInner& record) {
  if (record.event() != kQueueCounts) {
    return std::nullopt;
  }
  JsonPtr root = makeJsonObject();
  addCounts(root.get(), record);
  return printJson(root.get());
}

}  // namespace qvproto
