// Round trips of one 100-byte frame over loopback: through the TCP transport to the loopback
// service and back, against a raw socket to the same service whose answers a reader thread of
// its own hands over the same way (BM_RawSocketThreadedRoundTrip: the design's floor, so the
// ratio of the two is the transport's own cost), and against a one-thread socket echo.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/tcp/QVTcpTransport.h"
#include "tests/servicecore/loopback/LoopbackService.h"

namespace {

constexpr std::size_t kFrameBytes = 100;

// A chat-sized envelope whose frame is exactly kFrameBytes long.
std::string hundredByteFrame() {
  MsgLiteInner envelope;
  envelope.set_type(29);
  envelope.set_clientno(1);
  std::string frame;
  for (std::size_t payload = 0; frame.size() != kFrameBytes; ++payload) {
    envelope.set_payload(std::string(payload, 'x'));
    qvproto::writeFrame(envelope, frame);
  }
  return frame;
}

std::atomic<uint64_t> framesReceived{0};

void onReadMessage(const uint8_t*, int32_t, const char*, int32_t) {
  framesReceived.fetch_add(1, std::memory_order_release);
  framesReceived.notify_one();
}

void awaitFrames(uint64_t expected) {
  uint64_t seen = framesReceived.load(std::memory_order_acquire);
  while (seen < expected) {
    framesReceived.wait(seen, std::memory_order_acquire);
    seen = framesReceived.load(std::memory_order_acquire);
  }
}

bool readExactly(int socket, char* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = recv(socket, buffer + done, count - done, 0);
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// The loopback service, sending every envelope straight back.
std::unique_ptr<loopback::LoopbackService> echoingService() {
  loopback::LoopbackService::Options options;
  options.keepFrames = false;
  auto service = loopback::LoopbackService::start(options);
  service->onOtherTypes([](loopback::LoopbackLink& link, const MsgLiteInner& request) {
    link.sendEnvelope(request);
  });
  return service;
}

// wake:1 is the request thread's way: every send is followed by a wake-up of the receive thread.
void BM_TransportRoundTrip(benchmark::State& state) {
  auto service = echoingService();
  QVTcpTransport transport;
  QVTransportOps ops{};
  ops.readMessage = onReadMessage;
  transport.init(ops);
  const std::string frame = hundredByteFrame();
  const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
  const auto length = static_cast<int32_t>(frame.size());

  uint64_t expected = framesReceived.load() + 1;
  if (transport.sendMessage(bytes, length, service->host(), service->port(), kLinkModeConnect) !=
      0) {
    state.SkipWithError("no link");
    return;
  }
  awaitFrames(expected);
  for (auto _ : state) {
    transport.sendMessage(bytes, length, service->host(), service->port(), kLinkModeExisting);
    if (state.range(0)) transport.wakeup();
    awaitFrames(++expected);
  }
  transport.quit();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFrameBytes));
}
BENCHMARK(BM_TransportRoundTrip)->ArgName("wake")->Arg(0)->Arg(1)->UseRealTime();

// A blocking socket to the same loopback service as the transport's: sent from this thread, the
// answers read by a reader thread and handed over through framesReceived, as the transport's
// receive thread does.
void BM_RawSocketThreadedRoundTrip(benchmark::State& state) {
  auto service = echoingService();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(service->port());
  inet_pton(AF_INET, service->host(), &address.sin_addr);
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(client);
    state.SkipWithError("no link");
    return;
  }
  std::thread reader([client] {
    char answer[kFrameBytes];
    while (readExactly(client, answer, kFrameBytes)) onReadMessage(nullptr, 0, nullptr, 0);
  });
  const std::string frame = hundredByteFrame();
  uint64_t expected = framesReceived.load();
  for (auto _ : state) {
    send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
    awaitFrames(++expected);
  }
  shutdown(client, SHUT_RDWR);
  reader.join();
  close(client);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFrameBytes));
}
BENCHMARK(BM_RawSocketThreadedRoundTrip)->UseRealTime();

// The same bytes through a blocking socket pair and an echo thread.
void BM_RawSocketEcho(benchmark::State& state) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(listener, reinterpret_cast<sockaddr*>(&address), size);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  std::thread echo([listener] {
    const int peer = accept(listener, nullptr, nullptr);
    char buffer[kFrameBytes];
    while (readExactly(peer, buffer, kFrameBytes)) send(peer, buffer, kFrameBytes, MSG_NOSIGNAL);
    close(peer);
  });
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  connect(client, reinterpret_cast<sockaddr*>(&address), size);
  const std::string frame = hundredByteFrame();
  char answer[kFrameBytes];
  for (auto _ : state) {
    send(client, frame.data(), frame.size(), MSG_NOSIGNAL);
    readExactly(client, answer, kFrameBytes);
  }
  shutdown(client, SHUT_RDWR);
  close(client);
  echo.join();
  close(listener);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * kFrameBytes));
}
BENCHMARK(BM_RawSocketEcho)->UseRealTime();

}  // namespace
