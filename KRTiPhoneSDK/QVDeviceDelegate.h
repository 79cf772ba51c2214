#pragma once

// What the communication client reports to the app (messages, notices, connection and call
// events). The events come with the client API; for now the app can only be the delegate.
class QVDeviceDelegate {
 public:
  virtual ~QVDeviceDelegate() = default;
};
