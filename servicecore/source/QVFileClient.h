#pragma once

#include <cstdint>

class QVCore;

// One file-client job as the client keeps it and hands it back with the job's completion event.
// Zero-filled, then filled by the entry operation; texts hold at most their width - 1 bytes and
// are always terminated. Each job uses some of the fields; the core reads back what it needs.
struct FileJobRecord {
  int32_t uploadKind = 0;     // attachment uploads: 1 chat message, 2 or 3 customer-service desk
  int32_t messageType = 0;    // attachment's message type; "type" of the address-file request
  uint32_t version = 0;       // version of the server-address file to fetch
  uint32_t offset = 0;        // resume offset of an upload or download
  int32_t extra = 0;          // passed with the address-file job and read back by the core
  char address[512] = {};     // full "http://" URL or a path on the file server; may be empty
  char companyId[256] = {};
  char companyPassword[256] = {};
  char fileId[256] = {};      // attachment's file id; the company password of the address-file job
  char localFile[512] = {};
  char messageDomain[512] = {};
  char receiver[128] = {};
  char linkId[64] = {};
  int32_t anonymity = 0;
  char fileName[256] = {};
  char pixels[32] = {};
  int32_t rotation = 0;
  char checkHost[32] = {};
  char clientIp[32] = {};
  int32_t checkPort = 0;
  int32_t checkTransport = 0;  // 1 TCP, anything else UDP
  int32_t probeCount = 0;
  int32_t probeTimeoutMs = 0;
  int32_t sendIntervalMs = 0;
  int64_t startTimeMs = 0;
  int32_t uploadPolicy = 0;
  int32_t runFlag = 0;
};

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

  // Uploads the attachment of a media message (uploadKind 1 chat, 2 or 3 customer-service desk);
  // the job ends with core slot 54 (clientNo, reason, offset, job), with slot 58 after each chunk.
  virtual int AsynUploadFile(uint32_t* clientNo, const char* url, const char* fileId,
                             const char* companyId, const char* companyPwd, const char* localPath,
                             const char* fileName, const char* receiver, const char* userData,
                             int32_t msgType, uint32_t offset, int32_t uploadKind,
                             const char* linkId, bool anonymity, const char* pixels,
                             int32_t rotation) = 0;
  // Downloads an attachment (a full URL, or a path on the load balancer) into localPath; ends
  // with core slot 56 (clientNo, reason, bytes written, job).
  virtual int AsynDownloadFile(uint32_t* clientNo, const char* url, const char* fileId,
                               const char* localPath, uint32_t offset, int32_t msgType) = 0;
  // Uploads a compressed trace log; ends with core slot 55 (clientNo, reason).
  virtual int AsynUploadLogFile(uint32_t* clientNo, const char* url, const char* localPath,
                                const char* companyId, const char* companyPwd) = 0;
  // Probes the echo delay and loss of host:port (transport 1 TCP, else UDP); always a new
  // number; ends with core slot 62.
  virtual int AsynCheckNetStat(uint32_t* clientNo, int32_t uploadPolicy, const char* clientIp,
                               const char* host, int32_t port, int32_t transport, int32_t count,
                               int32_t timeoutMs, int32_t intervalMs) = 0;
  // Uploads the speed-test result file on the caller's thread: the server's statusCode or the
  // client's code.
  virtual int synUpdateCheckNetResultPath(const char* path, const char* companyId,
                                          const char* companyPwd) = 0;

  // Uploads the device detail; the job ends with core slot 8 (clientNo, reason). A clientNo of 0
  // asks for a new number, written back.
  virtual int AsynUploadUserDeviceDetail(uint32_t* clientNo, const char* companyId,
                                         const char* companyPwd, const char* device,
                                         const char* mac, const char* imsi,
                                         const char* phoneNumber, const char* pushToken,
                                         int32_t latitude, int32_t longitude) = 0;

  // Fetches the server-address file of `version` into localPath; the job ends with core slot 57
  // (clientNo, reason, bytes written, job) and its record carries version, url and extra. The
  // cell at clientNo receives the job's number before the job can end; 0 asks for a new one. 0,
  // or the refusal's code when no job was started.
  virtual int AsynDownloadServerAddrFile(uint32_t* clientNo, const char* url,
                                         const char* companyPwd, const char* companyId,
                                         const char* localPath, uint32_t offset, uint32_t version,
                                         int32_t type, int32_t extra) = 0;
};
