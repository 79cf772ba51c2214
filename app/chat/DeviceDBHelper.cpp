#include "app/chat/DeviceDBHelper.h"

#include "platform/foundation/shared.h"

std::shared_ptr<DeviceDBHelper> DeviceDBHelper::sharedInstance() {
  return foundation::Shared<DeviceDBHelper>::instance();
}

void DeviceDBHelper::openDataBasePath(const std::string& userName) {
  userName_ = userName;
  sessionDic_.clear();
  getMyCustomSession();
}

std::vector<std::shared_ptr<QVSession>> DeviceDBHelper::getMyCustomSession() {
  std::vector<std::shared_ptr<QVSession>> sessions;
  sessions.reserve(sessionDic_.size());
  for (const auto& [id, session] : sessionDic_) sessions.push_back(session);
  return sessions;
}
