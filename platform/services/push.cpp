#include "platform/services/push.h"

#include "platform/foundation/format.h"
#include "platform/foundation/shared.h"
#include "platform/foundation/text.h"

namespace services {

using foundation::Value;

std::string deviceTokenText(std::string_view token) {
  std::string text = foundation::format("%@", foundation::makeData(token));
  for (const char* noise : {"<", ">", " "}) text = foundation::text::replaceAll(text, noise, "");
  return text;
}

Push& Push::shared() { return *foundation::Shared<Push>::instance(); }

void Push::start(std::string appKey, Value launchOptions) {
  record("start", {{"appKey", std::move(appKey)}, {"launchOptions", std::move(launchOptions)}});
}

void Push::registerForRemoteNotifications(int types, bool withSettings) {
  record("registerForRemoteNotifications", {{"types", types}, {"withSettings", withSettings}});
  if (onRegister) onRegister(types, withSettings);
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

void Push::failRegistration(const std::string& error) {
  if (onRegistrationError) onRegistrationError(error);
}

void Push::deliverRemote(const Value& payload) {
  if (onRemoteNotification) onRemoteNotification(payload);
}

void Push::record(std::string name, Value arguments) { calls_.push_back({std::move(name), std::move(arguments)}); }

}  // namespace services
