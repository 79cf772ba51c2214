#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "servicecore/source/QVFileClient.h"
#include "servicecore/source/http/FileClient.h"
#include "tests/servicecore/loopback/LoopbackFileServer.h"

// One report of a file job, as the client's callback table received it.
struct FileReport {
  std::string entry;  // "upload", "download", "log", "serverFile", "detail", "netCheck"
  uint32_t clientNo = 0;
  int32_t result = 0;
  int32_t offset = 0;
  FileJobRecord job;
  int32_t average = 0, minimum = 0, maximum = 0;
  float lost = 0;
};
struct FileProgress {
  uint32_t clientNo = 0;
  uint32_t done = 0;
  uint32_t total = 0;
};

// A TCP peer on 127.0.0.1 (for what the loopback file server cannot say or hear) that answers
// every connection with a scripted text after reading the request's head and declared body,
// then closes it or, when told to hang, keeps it open without a word until hangUp() or the
// peer's end.
class RawHttpPeer {
 public:
  explicit RawHttpPeer(std::string answer, bool hang = false);
  ~RawHttpPeer();
  int port() const { return port_; }
  int connections() const;
  // Waits (30 s at most) until count connections have come; false when they did not.
  bool awaitConnections(int count) const;
  // The requests received so far, head and body as they came.
  std::vector<std::string> requests() const;
  // Closes the connections kept open so far (those counted by connections() when called); later
  // ones are kept again.
  void hangUp();

 private:
  void serve();
  void command(char what);

  std::string answer_;
  bool hang_;
  int listenFd_ = -1;
  int commands_[2] = {-1, -1};  // a pipe: 'h' hangs up, 's' stops
  int port_ = 0;
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  int connections_ = 0;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A file client whose table records every report, against a loopback file server, in a scratch
// folder. The client keeps its own idle limit (30 s): a peer on a loaded machine (or under
// ThreadSanitizer) may take seconds to answer, and a test ends a stalled peer's jobs with
// RawHttpPeer::hangUp(). Only a test of the limit itself, against a peer that never says a word,
// makes a client with the short one.
class FileClientTest : public ::testing::Test {
 protected:
  static constexpr int32_t kIdleLimitMs = 400;

  void SetUp() override;
  void TearDown() override;

  // Replaces the client with one whose waits end after idleLimitMs, pointed at the server.
  void makeClient(int32_t idleLimitMs);
  // A file of size bytes (a repeating pattern) in the scratch folder; its path.
  std::string makeFile(const std::string& name, std::size_t size);
  std::string readFile(const std::string& path) const;
  std::string pathOf(const std::string& name) const { return dir_ + "/" + name; }

  // Waits (30 s at most) until count reports have come; all reports so far.
  std::vector<FileReport> waitReports(std::size_t count);
  std::vector<FileProgress> progress() const;

  int upload(uint32_t& clientNo, const std::string& path, int32_t msgType,
             uint32_t offset = 0, const char* token = "tok-1", const char* url = nullptr);

  std::string dir_;
  std::unique_ptr<LoopbackFileServer> server_;
  QVCoreCallbacks callbacks_{};
  std::unique_ptr<FileClient> client_;
  uint32_t nextNo_ = 1000;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::vector<FileReport> reports_;
  std::vector<FileProgress> progress_;

 public:
  static FileClientTest* current_;  // the running test, for the callback table's functions
  void add(FileReport report);
  void addProgress(FileProgress progress);
};
