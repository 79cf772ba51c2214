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

  // The connector alone, the version text kept: host to 127 characters, port. 0.
  int SetConnectorAddress(const char* host, int32_t port);
  // A connector left for the next reconnect, which makes it the connector address. The host is
  // kept to 127 characters like the connector's: a shorter cut would name another host. An empty
  // host or port 0 leaves no redirect.
  int SetRedirectAddress(const char* host, int32_t port);
  const char* redirectHost() const { return redirectHost_; }
  int32_t redirectPort() const { return redirectPort_; }
  // Forgets the relogin token of the last login answer, so the next login is a full one.
  void ClearSimplyLoginToken();
  // Records waiting in the request queue.
  int GetReqQueueSize();
  // Answers still awaited: returns all of them and writes into count those of envelope type.
  int CountPendingRequests(int32_t type, int32_t* count);

  const char* connectorHost() const { return connectorHost_; }
  int32_t connectorPort() const { return connectorPort_; }
  const char* versionText() const { return versionText_; }
  bool stopRequested() const { return stopRequested_; }

 private:
  QVCore& core_;  // Not owned: the context owns this manager.
  char connectorHost_[128] = {};
  int32_t connectorPort_ = 0;
  char redirectHost_[128] = {};
  int32_t redirectPort_ = 0;
  char versionText_[32] = {};
  bool stopRequested_ = false;
};
