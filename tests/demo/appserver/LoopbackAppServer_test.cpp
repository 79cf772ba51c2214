// The loopback application server's listeners, and what ThreadSanitizer reports of its handlers.

#include "demo/appserver/LoopbackAppServer.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "tests/deliberate_race.h"

namespace {

using demo::LoopbackAppServer;
using demo::ServerReply;
using demo::ServerRequest;

int portOfHost(const std::string& host) { return std::atoi(host.c_str() + host.rfind(':') + 1); }

// The accept queue's limit of this process's socket listening on 127.0.0.1:port; 0 when none
// listens there.
unsigned listenBacklogOn(int port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    int listening = 0;
    socklen_t size = sizeof listening;
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || address.sin_family != AF_INET ||
        ntohs(address.sin_port) != port) {
      continue;
    }
    // Of a listening socket, the kernel tells the queue's limit as the selectively acknowledged count.
    tcp_info info{};
    socklen_t infoSize = sizeof info;
    return getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &infoSize) == 0 ? info.tcpi_sacked : 0;
  }
  return 0;
}

// What listen(SOMAXCONN) gets here: the system's limit.
unsigned systemBacklog() {
  unsigned limit = 0;
  std::ifstream("/proc/sys/net/core/somaxconn") >> limit;
  return std::min(limit, static_cast<unsigned>(SOMAXCONN));
}

TEST(LoopbackAppServerListening, EveryHostListensWithTheSystemsBacklog) {
  // Ports the system chose, and the same ports asked for by number (as scripts/serve does).
  std::array<int, 4> chosen{};
  {
    const auto server = LoopbackAppServer::start();
    ASSERT_TRUE(server);
    for (std::size_t i = 0; i < chosen.size(); ++i) {
      chosen[i] = portOfHost(server->hosts()[i]);
      EXPECT_EQ(listenBacklogOn(chosen[i]), systemBacklog()) << server->hosts()[i];
    }
  }
  LoopbackAppServer::Options byNumber;
  byNumber.ports = chosen;
  const auto server = LoopbackAppServer::start(byNumber);
  ASSERT_TRUE(server);
  for (const int port : chosen) EXPECT_EQ(listenBacklogOn(port), systemBacklog()) << port;
}

// Two servers never share a port: a request the system hands to the other one's listener would
// be answered by a server the app does not know of, or by none.
TEST(LoopbackAppServerListening, PortsAnotherServerHoldsAreRefused) {
  const auto holder = LoopbackAppServer::start();
  ASSERT_TRUE(holder);
  for (std::size_t held = 0; held < 4; ++held) {
    LoopbackAppServer::Options options;
    options.ports[held] = portOfHost(holder->hosts()[held]);
    EXPECT_FALSE(LoopbackAppServer::start(options)) << holder->hosts()[held];
  }
}

// Run by the test below in a child process: a handler and this thread write the same value with
// nothing ordering the two writes. Skipped when run on its own.
TEST(DeliberateRace, AHandlerAndTheTestWriteOneValue) {
  if (!deliberateRaceWanted()) GTEST_SKIP() << "the race of ThreadSanitizerSuppressions, started by it";
  auto racy = std::make_shared<int>(0);
  // Relaxed: they order nothing for ThreadSanitizer.
  std::atomic<bool> entered{false};
  std::atomic<bool> released{false};
  const auto server = LoopbackAppServer::start();
  ASSERT_TRUE(server);
  server->on("race", [&, racy](const ServerRequest&) {
    *racy = 1;
    entered.store(true, std::memory_order_relaxed);
    while (!released.load(std::memory_order_relaxed)) std::this_thread::yield();
    return ServerReply::raw("raced");
  });
  std::thread client([port = portOfHost(server->hosts()[0])] { httplib::Client("127.0.0.1", port).Get("/race"); });
  while (!entered.load(std::memory_order_relaxed)) std::this_thread::yield();
  *racy = 2;
  released.store(true, std::memory_order_relaxed);
  client.join();
}

// The suppressions scripts/test gives ThreadSanitizer leave a race in a handler of ours reported.
TEST(ThreadSanitizerSuppressions, LeaveARaceInAHandlerReported) {
  if (!kUnderThreadSanitizer) GTEST_SKIP() << "a ThreadSanitizer build's test";
  const auto run = runDeliberateRace("DeliberateRace.AHandlerAndTheTestWriteOneValue", VELQO_TSAN_SUPPRESSIONS);
  EXPECT_TRUE(raceReportedAt(run, "LoopbackAppServer_test.cpp")) << "the handler's own line";
}

}  // namespace
