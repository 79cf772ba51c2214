#include "servicecore/source/QVprotobuf/login/PersonInfoJson.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"

namespace qvproto {
namespace {

void addUser(cJSON* list, const GetUserStateRespInner& user) {
  cJSON* object = appendObject(list);
  if (user.has_useracc()) {
    addText(object, "useracc", user.useracc());
  }
  if (user.has_network()) {
    addNumber(object, "network", user.network());
  }
  if (user.has_state()) {
    addNumber(object, "state", user.state());
  }
  if (user.has_device()) {
    addNumber(object, "device", user.device());
  }
}

}  // namespace

std::string personInfoJson(const PersonInfoRespInner& record) {
  JsonPtr root = makeJsonObject();
  cJSON* object = root.get();
  if (record.has_nickname()) {
    addText(object, "nickname", record.nickname());
  }
  if (record.has_birth()) {
    addText(object, "birth", record.birth());
  }
  if (record.has_sign()) {
    addText(object, "sign", record.sign());
  }
  if (record.has_sex()) {
    addNumber(object, "sex", record.sex());
  }
  if (record.has_version()) {
    addNumber(object, "version", record.version());
  }
  return printJson(object);
}

std::string userStatesJson(const GetMultiUserStateRespInner& record) {
  JsonPtr root = makeJsonObject();
  cJSON* list = addArray(root.get(), "users");
  for (const GetUserStateRespInner& user : record.users()) {
    addUser(list, user);
  }
  return printJson(root.get());
}

std::optional<std::string> decodeUserStatesJson(std::string_view payload) {
  if (GetMultiUserStateRespInner states; decodePayload(states, payload, 0) == 0) {
    return userStatesJson(states);
  }
  GetUserStateRespInner single;
  if (decodePayload(single, payload, 0) != 0) {
    return std::nullopt;
  }
  JsonPtr root = makeJsonObject();
  addUser(addArray(root.get(), "users"), single);
  return printJson(root.get());
}

}  // namespace qvproto
