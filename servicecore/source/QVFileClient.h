#pragma once

#include <cstdint>

class QVCore;

// What the core needs of the HTTP file client. The core creates one per context through the
// factory registered with qvcore_set_services (the messaging layer registers FileClient; tests
// register fakes) and deletes it when the context is destroyed. Each job runs on a worker thread
// of its own and reports through the core's callback table (slots 8 and 54-62).
//
// Contract: the destructor waits for every job thread still running, so that no file-client
// thread outlives the core.
class QVFileClient {
 public:
  QVFileClient() = default;
  QVFileClient(const QVFileClient&) = delete;
  QVFileClient& operator=(const QVFileClient&) = delete;
  virtual ~QVFileClient() = default;

  // The file server of uploads, log uploads and requests without a host of their own.
  virtual int SetFileServerAddr(const char* host, int32_t port) = 0;
  // The load balancer of attachment downloads given without a host.
  virtual void SetLoadBalancerAddr(const char* host, int32_t port) = 0;
  // Called while the core stops; jobs still running finish on their own.
  virtual int Stop() = 0;

  // Uploads the device detail; the job ends with core slot 8 (clientNo, reason). A clientNo of 0
  // asks for a new number, written back.
  virtual int AsynUploadUserDeviceDetail(uint32_t* clientNo, const char* companyId,
                                         const char* companyPwd, const char* device,
                                         const char* mac, const char* imsi,
                                         const char* phoneNumber, const char* pushToken,
                                         int32_t latitude, int32_t longitude) = 0;
};
