#include "tests/servicecore/source/http/file_client_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

FileClientTest* FileClientTest::current_ = nullptr;

namespace {

void recordUpload(QVCore*, uint32_t no, int32_t result, int32_t offset, FileJobRecord* job) {
  FileReport report{"upload", no, result, offset, *job};
  FileClientTest::current_->add(report);
}
void recordDownload(QVCore*, uint32_t no, int32_t result, int32_t offset, FileJobRecord* job) {
  FileReport report{"download", no, result, offset, *job};
  FileClientTest::current_->add(report);
}
void recordServerFile(QVCore*, uint32_t no, int32_t result, int32_t offset, FileJobRecord* job) {
  FileReport report{"serverFile", no, result, offset, *job};
  FileClientTest::current_->add(report);
}
void recordLog(QVCore*, uint32_t no, int32_t result) {
  FileReport report{"log", no, result, 0, {}};
  FileClientTest::current_->add(report);
}
void recordDetail(QVCore*, uint32_t no, int32_t result) {
  FileReport report{"detail", no, result, 0, {}};
  FileClientTest::current_->add(report);
}
void recordNetCheck(QVCore*, uint32_t no, int32_t result, int32_t average, int32_t minimum,
                    int32_t maximum, FileJobRecord* job, float lost) {
  FileReport report{"netCheck", no, result, 0, *job, average, minimum, maximum, lost};
  FileClientTest::current_->add(report);
}
void recordProgress(QVCore*, uint32_t no, uint32_t done, uint32_t total) {
  FileClientTest::current_->addProgress({no, done, total});
}

}  // namespace

RawHttpPeer::RawHttpPeer(std::string answer, bool hang) : answer_(std::move(answer)), hang_(hang) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listenFd_, 64);
  socklen_t length = sizeof address;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  if (pipe2(commands_, O_CLOEXEC) != 0) commands_[0] = commands_[1] = -1;
  thread_ = std::thread([this] { serve(); });
}

RawHttpPeer::~RawHttpPeer() {
  command('s');
  thread_.join();
  close(listenFd_);
  close(commands_[0]);
  close(commands_[1]);
}

void RawHttpPeer::command(char what) {
  if (write(commands_[1], &what, 1) != 1) ADD_FAILURE() << "the peer was not told '" << what << "'";
}

void RawHttpPeer::hangUp() { command('h'); }

int RawHttpPeer::connections() const {
  std::lock_guard<std::mutex> lock(lock_);
  return connections_;
}

bool RawHttpPeer::awaitConnections(int count) const {
  std::unique_lock<std::mutex> lock(lock_);
  return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return connections_ >= count; });
}

std::vector<std::string> RawHttpPeer::requests() const {
  std::lock_guard<std::mutex> lock(lock_);
  return requests_;
}

void RawHttpPeer::serve() {
  std::vector<int> held;
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {commands_[0], POLLIN, 0}};
    poll(fds, 2, -1);
    if (fds[1].revents) {
      char what = 0;
      if (read(commands_[0], &what, 1) != 1 || what == 's') break;
      for (int fd : held) close(fd);
      held.clear();
      continue;
    }
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard<std::mutex> lock(lock_);
      ++connections_;
    }
    changed_.notify_all();
    // The head, then as many body bytes as it declares: generous, as a client starved on a
    // loaded machine may pause between them.
    timeval limit{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string request;
    char buffer[4096];
    std::size_t wanted = std::string::npos;
    while (wanted == std::string::npos || request.size() < wanted) {
      const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
      if (got <= 0) break;
      request.append(buffer, static_cast<std::size_t>(got));
      const std::size_t blank = request.find("\r\n\r\n");
      if (blank != std::string::npos && wanted == std::string::npos) {
        const std::size_t at = request.find("Content-Length:");
        wanted = blank + 4 + (at < blank ? std::strtoul(request.c_str() + at + 15, nullptr, 10) : 0);
      }
    }
    {
      std::lock_guard<std::mutex> lock(lock_);
      requests_.push_back(request);
    }
    if (!answer_.empty() && send(fd, answer_.data(), answer_.size(), MSG_NOSIGNAL) < 0) {
      // The client left first; nothing to do.
    }
    if (hang_) {
      held.push_back(fd);
    } else {
      close(fd);
    }
  }
  for (int fd : held) close(fd);
}

void FileClientTest::SetUp() {
  current_ = this;
  char pattern[] = "/tmp/file_client_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  server_ = std::make_unique<LoopbackFileServer>();
  callbacks_.uploadFileDone = recordUpload;
  callbacks_.downloadFileDone = recordDownload;
  callbacks_.serverAddrFileDone = recordServerFile;
  callbacks_.uploadLogDone = recordLog;
  callbacks_.deviceDetailDone = recordDetail;
  callbacks_.netCheckDone = recordNetCheck;
  callbacks_.fileTransferProgress = recordProgress;
  makeClient(kFileClientIdleLimitMs);
}

void FileClientTest::makeClient(int32_t idleLimitMs) {
  client_.reset();
  FileClientOwner owner;
  owner.callbacks = &callbacks_;
  owner.nextClientNo = [this] { return ++nextNo_; };
  owner.identity = [] {
    FileLoginIdentity login;
    login.userAccount = "alice";
    login.appId = "app9";
    login.deviceNo = "dev-1";
    login.deviceType = 1;
    login.softVersion = "5.2.0";
    return login;
  };
  client_ = std::make_unique<FileClient>(std::move(owner), idleLimitMs);
  client_->SetFileServerAddr("127.0.0.1", server_->port());
  client_->SetLoadBalancerAddr("127.0.0.1", server_->port());
}

void FileClientTest::TearDown() {
  client_.reset();
  server_.reset();
  current_ = nullptr;
  std::filesystem::remove_all(dir_);
}

std::string FileClientTest::makeFile(const std::string& name, std::size_t size) {
  std::string content(size, '\0');
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  std::ofstream(pathOf(name), std::ios::binary) << content;
  return pathOf(name);
}

std::string FileClientTest::readFile(const std::string& path) const {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

void FileClientTest::add(FileReport report) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    reports_.push_back(std::move(report));
  }
  changed_.notify_all();
}

void FileClientTest::addProgress(FileProgress step) {
  std::lock_guard<std::mutex> lock(lock_);
  progress_.push_back(step);
}

std::vector<FileReport> FileClientTest::waitReports(std::size_t count) {
  std::unique_lock<std::mutex> lock(lock_);
  changed_.wait_for(lock, std::chrono::seconds(30), [&] { return reports_.size() >= count; });
  return reports_;
}

std::vector<FileProgress> FileClientTest::progress() const {
  std::lock_guard<std::mutex> lock(lock_);
  return progress_;
}

int FileClientTest::upload(uint32_t& clientNo, const std::string& path, int32_t msgType,
                           uint32_t offset, const char* token, const char* url) {
  return client_->AsynUploadFile(&clientNo, url, token, LoopbackFileServer::kCompanyId,
                                 LoopbackFileServer::kCompanyPassword, path.c_str(), "clip.bin",
                                 "bob", "head|nick|1", msgType, offset, 1, "link7", false,
                                 "640x480", 90);
}
