#include "servicecore/source/QVprotobuf/login/PresenceJson.h"

#include "servicecore/source/QVprotobuf/login/CallbackJson.h"

namespace qvproto {

std::optional<std::string> multiDeviceJson(const MultiDeviceNotifyInner& record) {
  if (record.devices_size() == 0) {
    return std::nullopt;
  }
  JsonPtr root = makeJsonObject();
  cJSON* list = addArray(root.get(), "devices");
  for (const DeviceStatusInner& device : record.devices()) {
    cJSON* object = appendObject(list);
    if (device.has_devicetype()) {
      addNumber(object, "deviceType", device.devicetype());
    }
    if (device.has_state()) {
      addText(object, "state", device.state());
    }
  }
  return printJson(root.get());
}

std::optional<std::string> presenceJson(const PublishPresenceRespInner& record) {
  if (record.friends_size() == 0) {
    return std::nullopt;
  }
  JsonPtr root = makeJsonObject();
  cJSON* list = addArray(root.get(), "friends");
  for (const Friend& entry : record.friends()) {
    cJSON* object = appendObject(list);
    if (entry.has_useracc()) {
      addText(object, "useracc", entry.useracc());
    }
    if (entry.has_nickname()) {
      addText(object, "nickName", entry.nickname());
    }
    if (entry.has_type()) {
      addNumber(object, "type", entry.type());
    }
    if (entry.has_subtype()) {
      addNumber(object, "subType", entry.subtype());
    }
    if (entry.has_network()) {
      addNumber(object, "network", entry.network());
    }
    if (entry.has_timestamp()) {
      addText(object, "timestamp", entry.timestamp());
    }
    if (entry.has_userdata()) {
      addText(object, "userdata", entry.userdata());
    }
  }
  return printJson(root.get());
}

}  // namespace qvproto
