#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/virtual_clock.h"
#include "servicecore/source/QVTransport.h"
#include "servicecore/source/tcp/QVTcpTransport.h"
#include "tests/servicecore/loopback/LoopbackService.h"

// What the transport reported through its operations, in order.
struct LinkLog {
  struct Error {
    int32_t reason;
    std::string host;
    int32_t port;
  };
  std::vector<std::string> frames;    // every frame handed up, varint included
  std::vector<Error> errors;          // connect errors
  std::vector<std::string> connects;  // connect OK as "host:port local"
  int relogins = 0;                   // keep-alive relogins
  int receives = 0;                   // receives on a connection (their byte dumps)
  std::vector<std::string> lines;     // every trace line
  bool hasLine(const std::string& text) const;
  std::vector<int32_t> reasons() const;
};

// Records the transport's operations into one process-wide log (they are plain functions).
class LinkRecorder {
 public:
  static QVTransportOps ops();
  static void clear();
  static LinkLog log();
  // Waits until the log satisfies `condition`: false when the time ran out (generous: for what
  // must come, on a loaded machine under ThreadSanitizer too).
  static bool waitFor(const std::function<bool(const LinkLog&)>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));
};

// The frame of a body: its varint length, then the body.
std::string varint(uint64_t value);
std::string rawFrame(const std::string& body);
// An envelope of `type` and client number with a payload of `payloadSize` bytes, framed.
std::string envelopeFrame(uint32_t type, uint32_t clientNo, std::size_t payloadSize = 0);

// A transport of its own talking to a loopback service, with the test clock installed.
class TcpTransportTest : public ::testing::Test {
 protected:
  static constexpr double kStart = 1458000000.0;
  static constexpr int32_t kConnectTimeoutMs = 100;

  void SetUp() override;
  void TearDown() override;
  virtual loopback::LoopbackService::Options serviceOptions() const { return {}; }

  int send(const std::string& frame, int32_t linkMode = kLinkModeExisting);
  // Opens the link with a login-mode send and waits until the service has it.
  void connectLink();

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::unique_ptr<loopback::LoopbackService> service_;
  QVTcpTransport transport_;
};
