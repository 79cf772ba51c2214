#include "platform/services/push.h"

#include "platform/foundation/shared.h"

namespace services {

using foundation::Value;

Push& Push::shared() { return *foundation::Shared<Push>::instance(); }

void Push::start(std::string appKey, Value launchOptions) {
  record("start", {{"appKey", std::move(appKey)}, {"launchOptions", std::move(launchOptions)}});
}

void Push::registerForRemoteNotifications(int types, bool withSettings) {
  record("registerForRemoteNotifications", {{"types", types}, {"withSettings", withSettings}});
}

void Push::setLogEnabled(bool enabled) { record("setLogEnabled", {{"enabled", enabled}}); }

void Push::setAutoAlert(bool enabled) {
  autoAlert_ = enabled;
  record("setAutoAlert", {{"enabled", enabled}});
}

void Push::registerDeviceToken(std::string token) {
  record("registerDeviceToken", {{"token", foundation::makeData(token)}});
}

void Push::addAlias(std::string alias, std::string type) {
  record("addAlias", {{"alias", std::move(alias)}, {"type", std::move(type)}});
}

void Push::didReceiveRemoteNotification(Value payload) {
  record("didReceiveRemoteNotification", {{"payload", std::move(payload)}});
}

void Push::deliverToken(const std::string& token) {
  if (onToken) onToken(token);
}

void Push::deliverRemote(const Value& payload) {
  if (onRemoteNotification) onRemoteNotification(payload);
}

void Push::record(std::string name, Value arguments) { calls_.push_back({std::move(name), std::move(arguments)}); }

}  // namespace services
