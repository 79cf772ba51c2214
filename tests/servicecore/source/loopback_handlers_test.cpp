// The loopback service's handlers going with the objects that installed them, while the service
// still serves.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/MessageRequests.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/UserAuthRequest.h"
#include "tests/servicecore/loopback/LoopbackCalls.h"
#include "tests/servicecore/loopback/LoopbackCommService.h"
#include "tests/servicecore/loopback/LoopbackDesk.h"
#include "tests/servicecore/loopback/LoopbackGroups.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace {

using loopback::LoopbackLink;
using loopback::LoopbackService;

constexpr auto kMustCome = std::chrono::seconds(30);

// A plain TCP client of the service, sending envelopes of a type.
class RawClient {
 public:
  explicit RawClient(uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~RawClient() { close(fd_); }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  bool send(uint32_t type) const {
    MsgLiteInner envelope;
    envelope.set_type(type);
    envelope.set_clientno(1);
    std::string frame;
    return connected_ && qvproto::writeFrame(envelope, frame) == 0 &&
           ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
  }

 private:
  const int fd_;
  bool connected_ = false;
};

bool framesArrived(const LoopbackService& service, std::size_t frames) {
  return service.waitFor([frames](const auto& counts) { return counts.frames == frames; });
}

// Each stand-in's requests reach no handler of it once it has gone, though the service serves on.
// (Going after the service is the other order fixtures use: nothing of the service is needed.)
TEST(LoopbackHandlers, AStandInThatWentHandlesNothingMore) {
  const auto service = LoopbackService::start();
  ASSERT_TRUE(service);
  auto sessions = std::make_unique<loopback::LoopbackCommService>(*service);
  auto calls = std::make_unique<loopback::LoopbackCalls>(*service, *sessions);
  auto desk = std::make_unique<loopback::LoopbackDesk>(*service, *sessions);
  auto groups = std::make_unique<loopback::LoopbackGroups>(*service, *sessions);
  groups.reset();
  desk.reset();
  calls.reset();
  sessions.reset();

  const RawClient client(service->port());
  constexpr uint32_t kGroupCreate = 30;
  const uint32_t types[] = {qvproto::kUserAuthType, qvproto::kSendMessageType, qvproto::kCallSignallingType,
                            loopback::LoopbackDesk::kDeskType, kGroupCreate};
  for (const uint32_t type : types) ASSERT_TRUE(client.send(type)) << type;
  ASSERT_TRUE(framesArrived(*service, std::size(types)));
}

// Ending a guard waits for its handler that is running; the handler does nothing afterwards,
// and handlers of other guards go on.
TEST(LoopbackHandlers, EndingAGuardWaitsForItsRunningHandler) {
  constexpr uint32_t kEnded = 1001;
  constexpr uint32_t kKept = 1002;
  std::atomic<int> endedRuns{0};
  std::atomic<int> keptRuns{0};
  std::atomic<bool> released{false};
  std::atomic<bool> ended{false};
  loopback::HandlerGuard guard;
  const loopback::HandlerGuard otherGuard;
  const auto service = LoopbackService::start();
  ASSERT_TRUE(service);
  service->on(kEnded, guard([&](LoopbackLink&, const MsgLiteInner&) {
    endedRuns.fetch_add(1);
    const auto deadline = std::chrono::steady_clock::now() + kMustCome;
    while (!released.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  }));
  service->on(kKept, otherGuard([&](LoopbackLink&, const MsgLiteInner&) { keptRuns.fetch_add(1); }));

  const RawClient client(service->port());
  ASSERT_TRUE(client.send(kEnded));
  const auto deadline = std::chrono::steady_clock::now() + kMustCome;
  while (endedRuns.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(endedRuns.load(), 1);

  std::thread ending([&] {
    guard.end();
    ended.store(true);
  });
  // What must not come: a short look suffices.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(ended.load()) << "the guard ended while its handler ran";
  released.store(true);
  ending.join();
  EXPECT_TRUE(ended.load());

  ASSERT_TRUE(client.send(kEnded));
  ASSERT_TRUE(client.send(kKept));
  ASSERT_TRUE(framesArrived(*service, 3));
  EXPECT_EQ(endedRuns.load(), 1) << "an ended guard's handler ran";
  EXPECT_EQ(keptRuns.load(), 1);
}

}  // namespace
