#include "tests/servicecore/source/tcp/tcp_fixture.h"

#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <mutex>

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/tcp/eXtl_tcp.h"

namespace {

std::mutex recorderLock;
std::condition_variable recorderChanged;
LinkLog recorded;

template <typename Change>
void record(Change change) {
  std::lock_guard guard(recorderLock);
  change(recorded);
  recorderChanged.notify_all();
}

void onConnectError(int32_t reason, const char* host, int32_t port, int32_t) {
  record([&](LinkLog& log) { log.errors.push_back({reason, host ? host : "(null)", port}); });
}

void onReadMessage(const uint8_t* frame, int32_t length, const char*, int32_t) {
  std::string bytes(reinterpret_cast<const char*>(frame), static_cast<std::size_t>(length));
  record([&](LinkLog& log) { log.frames.push_back(std::move(bytes)); });
}

void onPrint(const char* file, int, int level, const char* format, va_list args) {
  char text[2048];
  std::vsnprintf(text, sizeof text, format, args);
  // The receive path's byte dumps come from the layer's own file at the most verbose level.
  const bool receive = level == 7 && std::string_view(file).ends_with("/eXtl_tcp.cpp");
  record([&](LinkLog& log) {
    log.lines.emplace_back(text);
    if (receive) ++log.receives;
  });
}

void onKeepAliveRelogin(int32_t) {
  record([](LinkLog& log) { ++log.relogins; });
}

void onConnectOk(const char* host, int32_t port, const char* localIp) {
  const std::string text = std::string(host) + ":" + std::to_string(port) + " " + localIp;
  record([&](LinkLog& log) { log.connects.push_back(text); });
}

}  // namespace

bool LinkLog::hasLine(const std::string& text) const {
  for (const auto& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

std::vector<int32_t> LinkLog::reasons() const {
  std::vector<int32_t> all;
  for (const auto& error : errors) all.push_back(error.reason);
  return all;
}

QVTransportOps LinkRecorder::ops() {
  QVTransportOps ops{};
  ops.connectError = onConnectError;
  ops.readMessage = onReadMessage;
  ops.print = onPrint;
  ops.keepAliveRelogin = onKeepAliveRelogin;
  ops.connectOk = onConnectOk;
  return ops;
}

void LinkRecorder::clear() {
  record([](LinkLog& log) { log = LinkLog{}; });
}

LinkLog LinkRecorder::log() {
  std::lock_guard guard(recorderLock);
  return recorded;
}

bool LinkRecorder::waitFor(const std::function<bool(const LinkLog&)>& condition,
                           std::chrono::milliseconds timeout) {
  std::unique_lock guard(recorderLock);
  return recorderChanged.wait_for(guard, timeout, [&] { return condition(recorded); });
}

std::string varint(uint64_t value) {
  std::string bytes;
  do {
    uint8_t group = value & 0x7f;
    value >>= 7;
    if (value) group |= 0x80;
    bytes.push_back(static_cast<char>(group));
  } while (value);
  return bytes;
}

std::string rawFrame(const std::string& body) { return varint(body.size()) + body; }

std::string envelopeFrame(uint32_t type, uint32_t clientNo, std::size_t payloadSize) {
  MsgLiteInner envelope;
  envelope.set_type(type);
  envelope.set_clientno(clientNo);
  if (payloadSize > 0) envelope.set_payload(std::string(payloadSize, 'p'));
  std::string frame;
  EXPECT_EQ(qvproto::writeFrame(envelope, frame), 0);
  return frame;
}

void TcpTransportTest::SetUp() {
  clock_ = std::make_shared<foundation::VirtualClock>(kStart);
  foundation::setClock(clock_);
  LinkRecorder::clear();
  service_ = loopback::LoopbackService::start(serviceOptions());
  ASSERT_TRUE(service_);
  transport_.setConnectTimeout(kConnectTimeoutMs);
  ASSERT_EQ(transport_.init(LinkRecorder::ops()), 0);
}

void TcpTransportTest::TearDown() {
  transport_.quit();
  service_.reset();
  eXtl_tcp::setQueuedBytesQuery(nullptr);
  clock_->shutdown();
  foundation::setClock(nullptr);
}

int TcpTransportTest::send(const std::string& frame, int32_t linkMode) {
  return transport_.sendMessage(reinterpret_cast<const uint8_t*>(frame.data()),
                                static_cast<int32_t>(frame.size()), service_->host(),
                                service_->port(), linkMode);
}

void TcpTransportTest::connectLink() {
  const loopback::LoopbackCounts before = service_->counts();
  ASSERT_EQ(send(envelopeFrame(20, 1), kLinkModeConnect), kTransportSent);
  ASSERT_TRUE(service_->waitFor([&](const auto& counts) {
    return counts.linksAccepted > before.linksAccepted && counts.frames > before.frames;
  }));
}
