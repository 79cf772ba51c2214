#pragma once

#include <cstdint>

class QVCore;

// The service manager: the request and response queues between the client API and the link,
// with their threads, the pending-request table, the request builders and the answer handlers.
// One exists per core context, created by the context's constructor and deleted by its
// destructor; everything without a context pointer reaches it through qvcore_service_manage().
//
// This frame holds what the core's life cycle and address setters use; the queues, threads and
// builders join it as members.
class QVserviceManage {
 public:
  explicit QVserviceManage(QVCore& core);
  QVserviceManage(const QVserviceManage&) = delete;
  QVserviceManage& operator=(const QVserviceManage&) = delete;
  ~QVserviceManage();

  // Asks both threads to leave their loops and wakes them; 0. Called when the core stops.
  int StopProcessing();

  // The connector the request thread sends to and the version text of the login: the version is
  // kept to 31 characters, the host to 127. 0.
  int SetServerAddress(const char* versionText, const char* host, int32_t port);

  const char* connectorHost() const { return connectorHost_; }
  int32_t connectorPort() const { return connectorPort_; }
  const char* versionText() const { return versionText_; }
  bool stopRequested() const { return stopRequested_; }

 private:
  QVCore& core_;  // Not owned: the context owns this manager.
  char connectorHost_[128] = {};
  int32_t connectorPort_ = 0;
  char versionText_[32] = {};
  bool stopRequested_ = false;
};
