#pragma once

#include <httplib.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A stand-in for the file server on 127.0.0.1 (a port of the system's choosing), for the file
// client's tests and benchmarks: signed attachment uploads stored by their token (resumed ones
// at their Range start), downloads of stored files with ranges, trace logs, the server-address
// file by version, speed results and the device detail. Every request is recorded. A refused
// signature is answered 200 with statusCode "100403", as the real server answers.
class LoopbackFileServer {
 public:
  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::multimap<std::string, std::string, httplib::detail::ci> headers;
    std::string body;

    std::string header(const std::string& name) const;
  };

  static constexpr char kCompanyId[] = "corp7";
  static constexpr char kCompanyPassword[] = "secret7";
  static constexpr char kRefusedSignature[] = "100403";

  LoopbackFileServer();
  ~LoopbackFileServer();
  LoopbackFileServer(const LoopbackFileServer&) = delete;
  LoopbackFileServer& operator=(const LoopbackFileServer&) = delete;

  int port() const { return port_; }
  // A file served by GET at path ("/files/<name>").
  void putFile(const std::string& path, std::string content);
  // The server-address file answered for requests of version (others get statusCode 100001).
  void setAddressFile(uint32_t version, std::string xml);
  // What an upload answers in place of the stored size: statusCode and offset texts.
  void answerUploadsWith(std::string statusCode);

  // The bytes stored for an attachment's token, a log's file name, the speed results.
  std::string attachment(const std::string& token) const;
  std::string log(const std::string& fileName) const;
  std::string speedResults() const;
  std::vector<Request> requests() const;

 private:
  void record(const httplib::Request& request);
  bool signedRight(const httplib::Request& request) const;

  httplib::Server server_;
  std::thread listener_;
  int port_ = 0;
  mutable std::mutex lock_;
  std::vector<Request> requests_;
  std::map<std::string, std::string> attachments_;
  std::map<std::string, std::string> files_;
  std::map<std::string, std::string> logs_;
  std::map<uint32_t, std::string> addressFiles_;
  std::string speedResults_;
  std::string uploadStatus_ = "000000";
};

// Echoes every datagram back to its sender after a delay chosen per datagram (in order; the
// last delay repeats), or drops it when the delay is negative. For the network check.
class LoopbackUdpEcho {
 public:
  explicit LoopbackUdpEcho(std::vector<int> delaysMs);
  ~LoopbackUdpEcho();
  LoopbackUdpEcho(const LoopbackUdpEcho&) = delete;
  LoopbackUdpEcho& operator=(const LoopbackUdpEcho&) = delete;

  int port() const { return port_; }

 private:
  void run();

  int fd_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  std::vector<int> delaysMs_;
  std::thread thread_;
};
