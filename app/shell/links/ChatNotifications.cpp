/*
 * Turns a chat error into a plain value and back, so both functions must use the same two keys,
 * errorCode and errorDescription.
 */
#include "app/shell/links/ChatNotifications.h"

foundation::Value chatErrorValue(const QVError& error) {
  foundation::Value value = foundation::Value::object();
  value["errorCode"] = error.errorCode();
  value["errorDescription"] = error.errorDescription();
  return value;
}

QVError chatErrorOf(const foundation::Value& value) {
  return QVError(foundation::longLongValue(foundation::get(value, "errorCode")),
                 foundation::textOf(foundation::get(value, "errorDescription")));
}
