#pragma once

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/QVCoreCallbacks.h"
#include "servicecore/source/QVFileClient.h"

class HttpSocket;
class HttpRequest;

// Result codes of the file client.
constexpr int32_t kErrFileBadArgument = 171250;        // entry argument missing; URL without host:port
constexpr int32_t kErrFileConnect = 171251;            // socket, address lookup or connect failed
constexpr int32_t kErrFileHttpStatus = 171252;         // a JSON answer's status was not 200
constexpr int32_t kErrFileAnswerNotJson = 171253;      // the 200 answer's body was not JSON
constexpr int32_t kErrFileJobExists = 171255;          // the client number is already registered
constexpr int32_t kErrFileJobGone = 171256;            // the job is no longer in the table
constexpr int32_t kErrFileOpen = 171257;               // the local file cannot be opened
constexpr int32_t kErrFileHeadNotBuilt = 171258;       // the request head cannot be built
constexpr int32_t kErrFileJobStopped = 171259;         // job unregistered or stopped before a chunk
constexpr int32_t kErrFileSendChunk = 171260;          // sending a chunk failed
constexpr int32_t kErrFileHeadNoBlankLine = 171261;    // a download head without its blank line
constexpr int32_t kErrFileHeadTooLong = 171262;        // a download head too long
constexpr int32_t kErrFileNoHead = 171263;             // no download head received
constexpr int32_t kErrFileNoData = 171264;             // no download data within the idle limit
constexpr int32_t kErrFileOffsetBeyondEnd = 171265;    // upload offset not below the file length
constexpr int32_t kErrFileRangeAhead = 171266;         // Content-Range starts after what is written
// Not a server code: a download answer that does not say how long its body is.
constexpr int32_t kErrFileNoContentLength = 171298;
// Not a server code: the job's thread could not be started, so the job was unregistered.
constexpr int32_t kErrFileJobThreadNotStarted = 171299;

// Waits of a job without data (connect, send, receive, download idle) end after this long.
constexpr int32_t kFileClientIdleLimitMs = 30000;

// Who the login made the client: read by uploads that carry routing data.
struct FileLoginIdentity {
  std::string userAccount;
  std::string appId;
  std::string deviceNo;
  int32_t deviceType = 0;
  std::string softVersion;
};

// What the file client needs of its owner. The core's factory fills it from the core; tests
// give their own numbers, identity and table.
struct FileClientOwner {
  QVCore* core = nullptr;                      // handed back as every report's first argument
  const QVCoreCallbacks* callbacks = nullptr;  // read at each report; null entries are skipped
  std::function<uint32_t()> nextClientNo;      // never 0
  std::function<FileLoginIdentity()> identity;
};

// The core's client for the file server: signed HTTP/1.1 requests over blocking sockets, one
// worker thread per job (two for the network check), results through the core's callback table
// from the worker. Destruction stops the running jobs (unregistered, their connections woken)
// and joins every worker before it returns.
class FileClient final : public QVFileClient {
 public:
  explicit FileClient(FileClientOwner owner, int32_t idleLimitMs = kFileClientIdleLimitMs);
  ~FileClient() override;

  // The factory the messaging layer registers with the core.
  static std::unique_ptr<QVFileClient> create(QVCore& core);

  // The file server's answers, as read off the socket.
  // What a download head says of its body: -1 when a header is missing.
  struct BodyReading {
    int64_t bodyLength = -1;
    int64_t start = -1;  // Content-Range start
  };
  // Checks a download head: 0, the client's code or the answer's HTTP status.
  static int parseDownloadHead(const std::string& head, std::size_t headLimit, bool rangeAsked,
                               BodyReading& reading);
  // A JSON answer's body: its statusCode (and offset when wanted), or the client's code.
  static int parseJsonAnswer(const std::string& body, int32_t result, uint32_t* offset);

  int SetFileServerAddr(const char* host, int32_t port) override;
  void SetLoadBalancerAddr(const char* host, int32_t port) override;
  int Stop() override { return 0; }

  int AsynUploadFile(uint32_t* clientNo, const char* url, const char* fileId,
                     const char* companyId, const char* companyPwd, const char* localPath,
                     const char* fileName, const char* receiver, const char* userData,
                     int32_t msgType, uint32_t offset, int32_t uploadKind, const char* linkId,
                     bool anonymity, const char* pixels, int32_t rotation) override;
  int AsynDownloadFile(uint32_t* clientNo, const char* url, const char* fileId,
                       const char* localPath, uint32_t offset, int32_t msgType) override;
  int AsynUploadLogFile(uint32_t* clientNo, const char* url, const char* localPath,
                        const char* companyId, const char* companyPwd) override;
  int AsynDownloadServerAddrFile(uint32_t* clientNo, const char* url, const char* companyPwd,
                                 const char* companyId, const char* localPath, uint32_t offset,
                                 uint32_t version, int32_t type, int32_t extra) override;
  int AsynCheckNetStat(uint32_t* clientNo, int32_t uploadPolicy, const char* clientIp,
                       const char* host, int32_t port, int32_t transport, int32_t count,
                       int32_t timeoutMs, int32_t intervalMs) override;
  int synUpdateCheckNetResultPath(const char* path, const char* companyId,
                                  const char* companyPwd) override;
  int AsynUploadUserDeviceDetail(uint32_t* clientNo, const char* companyId,
                                 const char* companyPwd, const char* device, const char* mac,
                                 const char* imsi, const char* phoneNumber, const char* pushToken,
                                 int32_t latitude, int32_t longitude) override;

  // Job table; each takes the table's lock.
  uint32_t NextClientNo();
  int AddJob(uint32_t clientNo, const FileJobRecord& job);
  int GetJob(uint32_t clientNo, FileJobRecord& job);
  int IsJobRunning(uint32_t clientNo, int32_t& running);
  void RemoveJob(uint32_t clientNo);

  // The upper-case MD5 hex digest of company id and password, and the local time stamp
  // (14 digits) that goes with it.
  static void MakeSignature(std::string& signature, std::string& timeStamp, const char* companyId,
                            const char* companyPwd);

  // Where a job's request goes: host, port, the absolute URI and the Host value.
  struct Target {
    std::string host;
    int32_t port = 0;
    std::string uri;
    std::string hostHeader;
  };
  struct Address {
    std::string host;
    int32_t port = 0;
  };

 private:
  using Worker = void (FileClient::*)(uint32_t clientNo);

  // Registers the job under *clientNo (a new number when it holds 0) and starts worker on a
  // thread of its own: 0, or the refusal.
  int startJob(uint32_t* clientNo, FileJobRecord& job, Worker worker, bool alwaysNewNumber = false);
  void runJob(uint32_t clientNo, Worker worker);
  void reapFinishedThreads();

  Address uploadAddress() const;
  Address downloadAddress() const;
  // The three address forms of a job's request; false for a full URL without host and port.
  bool resolveTarget(const char* address, const std::string& companyPath,
                     const std::string& query, Target& target) const;

  // A connected socket, registered so that teardown can wake it; null after a failed connect.
  std::unique_ptr<HttpSocket, std::function<void(HttpSocket*)>> openConnection(
      const std::string& host, int32_t port, int type = 1, int protocol = 0);
  // Sends the head, then the file from its current position in chunks. 0 or the job's code.
  int sendFileBody(HttpSocket& socket, const std::string& head, std::FILE* file, uint32_t clientNo,
                   bool checkRunning, uint32_t& offset, uint32_t progressTotal,
                   uint32_t* sentOut);
  // Reads a JSON answer: statusCode (and offset when wanted) or the client's code.
  int readJsonAnswer(HttpSocket& socket, const char* worker, int32_t result, uint32_t* offset,
                     std::string& body);
  void reportProgress(uint32_t clientNo, uint32_t done, uint32_t total);

  // Reads and checks a download head (see parseDownloadHead).
  int readDownloadHead(HttpSocket& socket, std::size_t headLimit, bool rangeAsked,
                       BodyReading& reading);
  // Receives bodyLength bytes into file (checking the job before each chunk); firstChunk may
  // end the job with its non-zero verdict before the first chunk is written.
  int receiveBody(HttpSocket& socket, uint32_t clientNo, std::FILE* file, uint32_t bodyLength,
                  uint32_t& written, bool progress,
                  const std::function<int(const char*, std::size_t)>& firstChunk);

  void onAsynUploadDispatch(uint32_t clientNo);
  void onAsynUploadFile(uint32_t clientNo);
  void onAsynUploadInteractiveFile(uint32_t clientNo);
  int uploadAttachment(uint32_t clientNo, bool interactive, FileJobRecord& job, uint32_t& offset);
  void onAsynDownloadFile(uint32_t clientNo);
  int downloadInto(uint32_t clientNo, FileJobRecord& job, uint32_t& written);
  int downloadServerFile(uint32_t clientNo, FileJobRecord& job, uint32_t& written);
  int uploadLogFile(uint32_t clientNo, FileJobRecord& job);
  int uploadDeviceDetail(uint32_t clientNo, FileJobRecord& job);
  void onAsynUploadLogFile(uint32_t clientNo);
  void onAsynDownloadServerAddrFile(uint32_t clientNo);
  void onAsynCheckNetStat(uint32_t clientNo);
  void onAsynUploadUserDeviceDetail(uint32_t clientNo);

  FileClientOwner owner_;
  const int32_t idleLimitMs_;

  mutable std::mutex addressLock_;
  Address upload_;
  Address download_;

  std::mutex jobLock_;
  std::map<uint32_t, FileJobRecord> jobs_;

  // Serialises uploads of message types 1 to 3.
  std::mutex interactiveUploadLock_;

  // Worker threads still to be joined, and the connections teardown must wake.
  std::mutex threadLock_;
  std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> threads_;
  std::set<HttpSocket*> liveSockets_;
  bool tearingDown_ = false;
};

// Splits "http://host[:port]/..." into its host piece (host, colon, port, as the Host value)
// and the peer; without a port the peer gets defaultPort, or the split fails when it is
// negative. False when the URL lacks its scheme or host piece.
bool splitUrlHost(const std::string& url, std::string& hostPiece, FileClient::Address& peer,
                  int32_t defaultPort);
// A value as it may stand in a URL query: every byte but letters, digits and "-._~"
// percent-encoded.
std::string escapeQueryValue(const char* value);
// A value as it may stand inside a single-quoted text of the routing data: quote and backslash
// escaped with a backslash, control characters dropped.
std::string escapeQuotedValue(const char* value);
