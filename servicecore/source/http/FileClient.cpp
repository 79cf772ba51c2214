// The file client's object: addresses, the job table, job threads and teardown, the signature,
// the address forms and the reading of JSON answers shared by the jobs.

#include "servicecore/source/http/FileClient.h"

#include <cjson/cJSON.h>
#include <strings.h>
#include <sys/socket.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "servicecore/source/MD5.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/common.h"
#include "servicecore/source/http/HttpSocket.h"
#include "servicecore/source/http/http_C.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

FileClient::FileClient(FileClientOwner owner, int32_t idleLimitMs)
    : owner_(std::move(owner)), idleLimitMs_(idleLimitMs) {}

// Teardown goes in three steps: drop the jobs, abort the open sockets so that blocked workers
// wake, then join. The threads are moved out and joined without a lock, because ending workers
// still need jobLock_ in RemoveJob() and threadLock_ to release their sockets; joining under
// either would deadlock.
FileClient::~FileClient() {
  {
    std::lock_guard<std::mutex> lock(jobLock_);
    jobs_.clear();  // running workers stop before their next chunk
  }
  std::vector<std::pair<std::thread, std::shared_ptr<std::atomic<bool>>>> threads;
  {
    std::lock_guard<std::mutex> lock(threadLock_);
    // Set under the same lock as the abort loop: a socket is either already listed and aborted
    // here, or it is registered later and openConnection() sees the flag.
    tearingDown_ = true;
    for (HttpSocket* socket : liveSockets_) socket->Abort();
    threads.swap(threads_);
  }
  for (auto& entry : threads) entry.first.join();
}

// The client keeps a pointer to the core and to its callbacks, so the core must outlive it. The
// identity is read from the login data at each call, so a later login is picked up.
std::unique_ptr<QVFileClient> FileClient::create(QVCore& core) {
  FileClientOwner owner;
  owner.core = &core;
  owner.callbacks = &core.m_callbacks;
  owner.nextClientNo = [&core] { return core.m_serviceManage->GetNextClientNo(); };
  owner.identity = [&core] {
    const QVserviceManage& manage = *core.m_serviceManage;
    const QVserviceManage::LoginData login = manage.loginData();
    FileLoginIdentity identity;
    identity.userAccount = login.userName;
    identity.appId = login.appId;
    identity.deviceNo = login.imei;
    identity.deviceType = static_cast<int32_t>(login.device);
    identity.softVersion = manage.versionText();
    return identity;
  };
  return std::make_unique<FileClient>(std::move(owner));
}

int FileClient::SetFileServerAddr(const char* host, int32_t port) {
  std::lock_guard<std::mutex> lock(addressLock_);
  upload_ = {host ? host : "", port};
  return 0;
}

void FileClient::SetLoadBalancerAddr(const char* host, int32_t port) {
  std::lock_guard<std::mutex> lock(addressLock_);
  download_ = {host ? host : "", port};
}

// Returns a copy made under the lock, so host and port belong to the same setting even if another
// thread changes the address meanwhile.
FileClient::Address FileClient::uploadAddress() const {
  std::lock_guard<std::mutex> lock(addressLock_);
  return upload_;
}

FileClient::Address FileClient::downloadAddress() const {
  std::lock_guard<std::mutex> lock(addressLock_);
  return download_;
}

uint32_t FileClient::NextClientNo() {
  std::lock_guard<std::mutex> lock(jobLock_);
  // The owner's function runs with jobLock_ held, so it must not call back into the job table.
  return owner_.nextClientNo ? owner_.nextClientNo() : 0;
}

int FileClient::AddJob(uint32_t clientNo, const FileJobRecord& job) {
  std::lock_guard<std::mutex> lock(jobLock_);
  // emplace leaves an existing entry untouched, so a second job under a number in use is refused
  // and the first goes on.
  return jobs_.emplace(clientNo, job).second ? 0 : kErrFileJobExists;
}

int FileClient::GetJob(uint32_t clientNo, FileJobRecord& job) {
  std::lock_guard<std::mutex> lock(jobLock_);
  const auto found = jobs_.find(clientNo);
  if (found == jobs_.end()) return kErrFileJobGone;
  // The caller gets a copy and can work on it without the lock; later changes to the table do not
  // reach it.
  job = found->second;
  return 0;
}

int FileClient::IsJobRunning(uint32_t clientNo, int32_t& running) {
  std::lock_guard<std::mutex> lock(jobLock_);
  const auto found = jobs_.find(clientNo);
  if (found == jobs_.end()) return kErrFileJobGone;
  running = found->second.runFlag;
  return 0;
}

void FileClient::RemoveJob(uint32_t clientNo) {
  std::lock_guard<std::mutex> lock(jobLock_);
  jobs_.erase(clientNo);
}

// Registers the job before its thread starts, so the worker finds its record at once. A caller's
// number is kept only when it is not 0 and alwaysNewNumber is false; otherwise a new one is
// written back through clientNo.
int FileClient::startJob(uint32_t* clientNo, FileJobRecord& job, Worker worker,
                         bool alwaysNewNumber) {
  job.runFlag = 1;
  if (alwaysNewNumber || *clientNo == 0) *clientNo = NextClientNo();
  const uint32_t number = *clientNo;
  if (const int added = AddJob(number, job); added != 0) return added;

  // From here threadLock_ is held, and the failure path takes jobLock_ inside it. Code holding
  // jobLock_ must therefore never take threadLock_, or the two orders can deadlock.
  std::lock_guard<std::mutex> lock(threadLock_);
  reapFinishedThreads();
  // The flag is shared by the thread and its table entry. It is set as the thread's last step, so
  // that reapFinishedThreads() can join without a long wait.
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    threads_.emplace_back(std::thread([this, number, worker, done] {
                            runJob(number, worker);
                            *done = true;
                          }),
                          done);
  } catch (const std::system_error& error) {
    QV_TRACE("startJob,thread not started,clientNo=%u,%s", number, error.what());
    // No thread will run to remove the record, so it is taken out here; otherwise the number would
    // stay occupied.
    RemoveJob(number);
    return kErrFileJobThreadNotStarted;
  }
  return 0;
}

void FileClient::runJob(uint32_t clientNo, Worker worker) {
  (this->*worker)(clientNo);
  RemoveJob(clientNo);
}

// The caller must hold threadLock_. Only threads whose flag is set are joined, and running ones
// stay for a later call or the destructor.
void FileClient::reapFinishedThreads() {
  for (auto it = threads_.begin(); it != threads_.end();) {
    if (*it->second) {
      it->first.join();
      it = threads_.erase(it);
    } else {
      ++it;
    }
  }
}

void FileClient::MakeSignature(std::string& signature, std::string& timeStamp,
                               const char* companyId, const char* companyPwd) {
  // Room for the 14 digits and the NUL that GetTimeStampText() writes.
  char stamp[15] = {};
  GetTimeStampText(stamp);
  timeStamp = stamp;
  signature = MD5HexString(std::string(companyId ? companyId : "") + (companyPwd ? companyPwd : ""),
                           true);
}

bool FileClient::resolveTarget(const char* address, const std::string& companyPath,
                               const std::string& query, Target& target) const {
  const Address upload = uploadAddress();
  const std::string uploadHost = upload.host + ":" + std::to_string(upload.port);
  const std::string text = address ? address : "";
  if (text.empty()) {
    target = {upload.host, upload.port, "http://" + uploadHost + companyPath + "?" + query,
              uploadHost};
    return true;
  }
  if (text.find("http://") == std::string::npos) {
    target = {upload.host, upload.port, "http://" + uploadHost + text + "?" + query, uploadHost};
    return true;
  }
  Address peer;
  std::string hostPiece;
  if (!splitUrlHost(text, hostPiece, peer, /*defaultPort=*/-1)) return false;
  target = {peer.host, peer.port, text + "?" + query, hostPiece};
  return true;
}

bool splitUrlHost(const std::string& url, std::string& hostPiece, FileClient::Address& peer,
                  int32_t defaultPort) {
  // The pieces between '/' characters, empty ones skipped: scheme, host[:port], path...
  std::vector<std::string> pieces;
  for (std::size_t start = 0; start <= url.size();) {
    std::size_t end = url.find('/', start);
    if (end == std::string::npos) end = url.size();
    if (end > start) pieces.push_back(url.substr(start, end - start));
    if (pieces.size() == 2) break;
    start = end + 1;
  }
  if (pieces.size() < 2) return false;
  hostPiece = pieces[1];
  const std::size_t colon = hostPiece.find(':');
  if (colon == std::string::npos) {
    // A negative default means the port is required. hostPiece is already filled at this point,
    // but peer is left unchanged.
    if (defaultPort < 0) return false;
    peer = {hostPiece, defaultPort};
    return true;
  }
  // Nine digits at most always fit in 32 bits. A port text that does not start with a number gives
  // 0.
  const std::string port = hostPiece.substr(colon + 1, 9);
  peer = {hostPiece.substr(0, colon), static_cast<int32_t>(std::strtol(port.c_str(), nullptr, 10))};
  return true;
}

std::unique_ptr<HttpSocket, std::function<void(HttpSocket*)>> FileClient::openConnection(
    const std::string& host, int32_t port, int type, int protocol) {
  // The socket leaves the live set before it is deleted, so the destructor can never abort a freed
  // one. Erasing one that was never listed, as after a failed connect, does nothing. The deleter
  // uses this client, so the connection must not outlive it.
  auto release = [this](HttpSocket* socket) {
    {
      std::lock_guard<std::mutex> lock(threadLock_);
      liveSockets_.erase(socket);
    }
    delete socket;
  };
  std::unique_ptr<HttpSocket, std::function<void(HttpSocket*)>> socket(
      new HttpSocket(host, port, idleLimitMs_), release);
  if (!socket->Connect(AF_INET, type == 1 ? SOCK_STREAM : SOCK_DGRAM, protocol)) {
    QV_TRACE("openConnection,%s", socket->lastError().c_str());
    return {nullptr, release};
  }
  std::lock_guard<std::mutex> lock(threadLock_);
  if (tearingDown_) socket->Abort();
  liveSockets_.insert(socket.get());
  return socket;
}

void FileClient::reportProgress(uint32_t clientNo, uint32_t done, uint32_t total) {
  if (owner_.callbacks && owner_.callbacks->fileTransferProgress) {
    owner_.callbacks->fileTransferProgress(owner_.core, clientNo, done, total);
  }
}

// Sends the head, then the file from its current position, so the caller positions it first.
// offset is both input and output: starting at 1000, a chunk of 500 bytes makes it 1500 while the
// count for this call is 500.
int FileClient::sendFileBody(HttpSocket& socket, const std::string& head, std::FILE* file,
                             uint32_t clientNo, bool checkRunning, uint32_t& offset,
                             uint32_t progressTotal, uint32_t* sentOut) {
  socket.SendAll(head.data(), head.size());  // a broken link shows in the chunks or the answer
  std::vector<char> chunk(kFileClientBufferSize);
  uint32_t sent = 0;
  int result = 0;
  for (;;) {
    const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), file);
    if (read == 0) break;
    if (checkRunning) {
      int32_t running = 0;
      // A job missing from the table counts as stopped too, which is how the destructor's clearing
      // of the table ends a transfer.
      if (IsJobRunning(clientNo, running) != 0 || running == 0) {
        result = kErrFileJobStopped;
        break;
      }
    }
    if (socket.SendAll(chunk.data(), read) != 0) {
      result = kErrFileSendChunk;
      break;
    }
    sent += static_cast<uint32_t>(read);
    offset += static_cast<uint32_t>(read);
    // Progress uses the overall offset, not this call's count, so a resumed transfer goes on from
    // where it was. A job with running checks reports even when the total is 0.
    if (progressTotal != 0 || checkRunning) reportProgress(clientNo, offset, progressTotal);
  }
  // Filled on failure as well; a chunk whose sending failed is not included.
  if (sentOut) *sentOut = sent;
  return result;
}

std::string escapeQueryValue(const char* value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char* at = value ? value : ""; *at; ++at) {
    // Without the unsigned cast, bytes above 127 could be negative, which isalnum() does not allow
    // and which would index outside kHex. As an example, '/' is 0x2F and becomes "%2F".
    const auto byte = static_cast<unsigned char>(*at);
    if (std::isalnum(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
      out += static_cast<char>(byte);
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

std::string escapeQuotedValue(const char* value) {
  std::string out;
  for (const char* at = value ? value : ""; *at; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    // Control characters are dropped, not escaped, so a line break cannot split the quoted value.
    // The unsigned cast keeps bytes above 127 from counting as below 32.
    if (byte < 32) continue;
    if (byte == '\'' || byte == '\\' || byte == '"') out += '\\';
    out += static_cast<char>(byte);
  }
  return out;
}

namespace {

// The decimal number at the start of a JSON member's string value; other values count as 0.
int32_t leadingNumberOf(const cJSON* item) {
  if (!cJSON_IsString(item) || !item->valuestring) return 0;
  return static_cast<int32_t>(std::strtol(item->valuestring, nullptr, 10));
}

}  // namespace

int FileClient::readJsonAnswer(HttpSocket& socket, const char* worker, int32_t result,
                               uint32_t* offset, std::string& body) {
  HttpResponse response;
  const int parsed = socket.RecvResponse(response);
  // The body is copied before the status check, so the caller can still read the server's text
  // when the call returns kErrFileHttpStatus.
  if (response.GetContentData()) body = response.GetContentData();
  if (parsed != 0 || response.GetStatusCode() != 200) {
    QV_TRACE("%s,response.GetStatusCode()=%d", worker, parsed != 0 ? 0 : response.GetStatusCode());
    return kErrFileHttpStatus;
  }
  return parseJsonAnswer(body, result, offset);
}

// Looks only at top-level members, with names compared regardless of case.
// {"statusCode":"0","offset":"4096"} returns 0 and sets *offset to 4096; without a statusCode the
// result is kErrFileAnswerNotJson, though *offset may already have been written.
int FileClient::parseJsonAnswer(const std::string& body, int32_t result, uint32_t* offset) {
  cJSON* json = cJSON_Parse(body.c_str());
  if (!json) return kErrFileAnswerNotJson;
  // A 200 answer that does not say how the job went is no success.
  bool hasStatus = false;
  for (const cJSON* item = json->child; item; item = item->next) {
    // Array elements have no name, so an answer that is an array ends up without a status.
    if (!item->string) continue;
    if (strcasecmp(item->string, "statusCode") == 0) {
      result = leadingNumberOf(item);
      hasStatus = true;
    } else if (offset && strcasecmp(item->string, "offset") == 0 && cJSON_IsString(item)) {
      *offset = static_cast<uint32_t>(leadingNumberOf(item));
    }
  }
  // The values have been copied out as numbers by now, so nothing refers to the tree any more.
  cJSON_Delete(json);
  return hasStatus ? result : kErrFileAnswerNotJson;
}
