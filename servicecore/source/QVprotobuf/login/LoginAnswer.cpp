#include "servicecore/source/QVprotobuf/login/LoginAnswer.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"

namespace qvproto {
namespace {

constexpr uint32_t kResetToken = 1;

// `linkId` null: the record's own.
std::string loginJson(const UserAuthRespInner& record, const char* linkId) {
  JsonPtr root = makeJsonObject();
  cJSON* object = root.get();
  if (record.has_authstate()) {
    addNumber(object, "authState", record.authstate());
  }
  if (record.has_kickofftext()) {
    addText(object, "kickoffText", record.kickofftext());
  }
  if (record.has_connectorid()) {
    addText(object, "connectorId", record.connectorid());
  }
  if (record.has_version()) {
    addNumber(object, "version", record.version());
  }
  if (record.has_collect()) {
    addNumber(object, "collect", record.collect());
  }
  if (record.has_apple()) {
    addNumber(object, "apple", record.apple());
  }
  if (record.has_pversion()) {
    addNumber(object, "pversion", record.pversion());
  }
  if (record.has_softversion()) {
    addText(object, "softVersion", record.softversion());
  }
  if (record.has_updatemode()) {
    addNumber(object, "updateMode", record.updatemode());
  }
  if (record.has_updatedesc()) {
    addText(object, "updatedesc", record.updatedesc());
  }
  if (record.has_historyver()) {
    addNumber(object, "historyver", record.historyver());
  }
  if (record.has_offlinecall()) {
    addNumber(object, "offlinecall", record.offlinecall());
  }
  if (record.has_linkid()) {
    addText(object, "linkid", linkId == nullptr ? record.linkid() : std::string(linkId));
  }
  return printJson(object);
}

}  // namespace

LoginAnswer userAuthRespJson(const UserAuthRespInner& record, const char* linkIdForTrace) {
  LoginAnswer answer;
  answer.authState = record.authstate();
  if (record.has_transferpolicy()) {
    answer.authState = record.transferpolicy().resettoken() == kResetToken ? kReloginState : kRedirectState;
  }
  answer.json = loginJson(record, nullptr);
  answer.traceJson = record.has_linkid() ? loginJson(record, linkIdForTrace == nullptr ? "" : linkIdForTrace)
                                         : answer.json;
  return answer;
}

KickoffNotice kickoffJson(const UserAuthRespInner& record) {
  KickoffNotice notice;
  if (!record.has_authstate()) {
    return notice;
  }
  notice.authState = record.authstate();
  JsonPtr root = makeJsonObject();
  addNumber(root.get(), "authState", record.authstate());
  if (record.has_kickofftext()) {
    addText(root.get(), "kickoffText", record.kickofftext());
  }
  notice.json = printJson(root.get());
  return notice;
}

}  // namespace qvproto
