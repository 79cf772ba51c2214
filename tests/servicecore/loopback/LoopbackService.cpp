#include "tests/servicecore/loopback/LoopbackService.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>

#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"

namespace loopback {
namespace {

// The service thread looks at its stop flag at least this often.
constexpr int kPollMilliseconds = 100;

int listenOn(uint16_t port, int receiveBufferBytes, uint16_t* bound) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener < 0) return -1;
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // Accepted links inherit the size, and it must be set before the handshake to shape the window.
  if (receiveBufferBytes > 0) {
    setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(listener);
    return -1;
  }
  *bound = ntohs(address.sin_port);
  return listener;
}

}  // namespace

std::unique_ptr<LoopbackService> LoopbackService::start(Options options) {
  uint16_t port = 0;
  const int listener = listenOn(options.port, options.receiveBufferBytes, &port);
  if (listener < 0) return nullptr;
  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    ::close(listener);
    return nullptr;
  }
  std::unique_ptr<LoopbackService> service(
      new LoopbackService(listener, wake[0], wake[1], port, options));
  service->thread_ = std::thread([raw = service.get()] { raw->run(); });
  return service;
}

LoopbackService::LoopbackService(int listener, int wakeRead, int wakeWrite, uint16_t port,
                                 Options options)
    : listener_(listener),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      port_(port),
      options_(options),
      heartbeatAnswer_(options.heartbeatAnswer) {}

LoopbackService::~LoopbackService() {
  close();
  ::close(listener_);
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void LoopbackService::close() {
  {
    std::lock_guard guard(stateLock_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  links_.clear();
}

// --- Settings and commands ---------------------------------------------------------------------

void LoopbackService::on(uint32_t type, Handler handler) {
  std::lock_guard guard(stateLock_);
  handlers_[type] = std::move(handler);
}

void LoopbackService::onOtherTypes(Handler handler) {
  std::lock_guard guard(stateLock_);
  otherTypes_ = std::move(handler);
}

void LoopbackService::answer(uint32_t type, uint32_t errorCode,
                             std::shared_ptr<const google::protobuf::MessageLite> inner) {
  on(type, [errorCode, inner](LoopbackLink& link, const MsgLiteInner& request) {
    link.reply(request, errorCode, inner.get());
  });
}

void LoopbackService::setHeartbeatAnswer(HeartbeatAnswer answer) {
  std::lock_guard guard(stateLock_);
  heartbeatAnswer_ = answer;
}

void LoopbackService::setReading(bool reading) {
  {
    std::lock_guard guard(stateLock_);
    reading_ = reading;
  }
  wake();
}

bool LoopbackService::withLink(uint64_t link, const std::function<void(LoopbackLink&)>& fn) {
  bool found = false;
  const bool ran = runOnServiceThread([&] {
    if (LoopbackLink* target = findLink(link)) {
      found = true;
      fn(*target);
      target->flush();
    }
  });
  return ran && found;
}

bool LoopbackService::push(const MsgLiteInner& envelope, uint64_t link) {
  bool framed = false;
  return withLink(link, [&](LoopbackLink& target) { framed = target.sendEnvelope(envelope); }) &&
         framed;
}

bool LoopbackService::sendRaw(std::string bytes, uint64_t link) {
  return withLink(link, [&](LoopbackLink& target) { target.sendBytes(bytes); });
}

bool LoopbackService::dropLink(uint64_t link) {
  bool found = false;
  const bool ran = runOnServiceThread([&] {
    if (LoopbackLink* target = findLink(link)) {
      found = true;
      closeLink(target->id(), false);
    }
  });
  return ran && found;
}

bool LoopbackService::runOnServiceThread(std::function<void()> fn) {
  // From a handler: the service thread is this one.
  if (std::this_thread::get_id() == serviceThread_.load()) {
    fn();
    return true;
  }
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  {
    std::lock_guard guard(stateLock_);
    if (stopping_) return false;
    commands_.push_back([fn = std::move(fn), done] {
      fn();
      done->set_value();
    });
  }
  wake();
  // The service thread never blocks (its sockets do not, and it polls its stop flag), so this
  // ends within one poll unless a handler of the test itself hangs.
  finished.wait();
  return true;
}

void LoopbackService::wake() {
  const char byte = 'w';
  [[maybe_unused]] const ssize_t written = write(wakeWrite_, &byte, 1);
}

// --- Observation -------------------------------------------------------------------------------

LoopbackCounts LoopbackService::counts() const {
  std::lock_guard guard(stateLock_);
  return counts_;
}

std::vector<ReceivedFrame> LoopbackService::frames() const {
  std::lock_guard guard(stateLock_);
  return frames_;
}

bool LoopbackService::waitFor(const std::function<bool(const LoopbackCounts&)>& condition,
                              std::chrono::milliseconds timeout) const {
  std::unique_lock guard(stateLock_);
  return stateChanged_.wait_for(guard, timeout, [&] { return condition(counts_); });
}

void LoopbackService::changed() { stateChanged_.notify_all(); }

// --- The service thread ------------------------------------------------------------------------

void LoopbackService::run() {
  serviceThread_.store(std::this_thread::get_id());
  std::vector<pollfd> watched;
  std::vector<uint64_t> ids;
  while (true) {
    bool reading = true;
    std::deque<std::function<void()>> commands;
    {
      std::lock_guard guard(stateLock_);
      if (stopping_) break;
      reading = reading_;
      commands.swap(commands_);
    }
    for (auto& command : commands) command();

    watched.assign({{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}});
    ids.assign(2, 0);
    for (const auto& [id, link] : links_) {
      const short events =
          static_cast<short>((reading ? POLLIN : 0) | (link->wantsWrite() ? POLLOUT : 0));
      watched.push_back({link->socket(), events, 0});
      ids.push_back(id);
    }
    if (poll(watched.data(), watched.size(), kPollMilliseconds) < 0) continue;
    if (watched[0].revents & POLLIN) {
      char drained[64];
      while (read(wakeRead_, drained, sizeof drained) > 0) {
      }
    }
    if (watched[1].revents & POLLIN) acceptLinks();
    for (std::size_t i = 2; i < watched.size(); ++i) {
      if (!watched[i].revents) continue;
      if (LoopbackLink* link = findLink(ids[i])) serviceLink(*link, watched[i].revents);
    }
  }
  // Commands that came too late still run, so no caller waits for nothing.
  std::deque<std::function<void()>> late;
  {
    std::lock_guard guard(stateLock_);
    late.swap(commands_);
  }
  for (auto& command : late) command();
}

void LoopbackService::acceptLinks() {
  while (true) {
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (socket < 0) return;
    const uint64_t id = nextLinkId_++;
    links_.emplace(id, std::make_unique<LoopbackLink>(id, socket));
    std::lock_guard guard(stateLock_);
    ++counts_.linksAccepted;
    ++counts_.linksOpen;
    changed();
  }
}

void LoopbackService::serviceLink(LoopbackLink& link, short events) {
  const uint64_t id = link.id();
  if (events & (POLLIN | POLLHUP | POLLERR)) {
    if (!link.receive()) return closeLink(id, true);
    takeItems(link);
  }
  if (!link.flush()) return closeLink(id, true);
  if (link.hungUp()) closeLink(id, false);
}

void LoopbackService::takeItems(LoopbackLink& link) {
  // A link a handler hung up serves nothing more, though its bytes may still hold requests.
  while (!link.hungUp()) {
    LoopbackLink::Item item = link.next();
    if (item.kind == LoopbackLink::Item::kNone) return;
    if (item.kind == LoopbackLink::Item::kBroken) return link.hangUp();
    if (item.kind == LoopbackLink::Item::kZero) {
      if (!link.completesHeartbeat()) continue;
      HeartbeatAnswer answer;
      {
        std::lock_guard guard(stateLock_);
        answer = heartbeatAnswer_;
        ++counts_.heartbeats;
        changed();
      }
      if (answer == HeartbeatAnswer::kOneByte) link.sendBytes(std::string_view("\0", 1));
      if (answer == HeartbeatAnswer::kTwoBytes) link.sendBytes(std::string_view("\0\0", 2));
      continue;
    }
    ReceivedFrame received;
    received.link = link.id();
    received.decoded =
        ProtoFrameBuffer::decodeMessage(&received.envelope, item.frame.data(),
                                        static_cast<int32_t>(item.frame.size())) == 0;
    Handler handler;
    {
      std::lock_guard guard(stateLock_);
      if (received.decoded) {
        const auto found = handlers_.find(received.envelope.type());
        handler = found != handlers_.end() ? found->second : otherTypes_;
      }
    }
    if (handler) handler(link, received.envelope);
    std::lock_guard guard(stateLock_);
    ++counts_.frames;
    if (options_.keepFrames) {
      received.frame = std::move(item.frame);
      frames_.push_back(std::move(received));
    }
    changed();
  }
}

LoopbackLink* LoopbackService::findLink(uint64_t id) {
  if (id == kNewestLink) return links_.empty() ? nullptr : links_.rbegin()->second.get();
  const auto found = links_.find(id);
  return found != links_.end() ? found->second.get() : nullptr;
}

void LoopbackService::closeLink(uint64_t id, bool byPeer) {
  if (links_.erase(id) == 0) return;
  std::lock_guard guard(stateLock_);
  --counts_.linksOpen;
  if (byPeer) ++counts_.linksClosedByPeer;
  changed();
}

LoopbackService::Handler HandlerGuard::operator()(LoopbackService::Handler handler) const {
  return [state = state_, handler = std::move(handler)](LoopbackLink& link, const MsgLiteInner& request) {
    std::lock_guard guard(state->lock);
    if (!state->ended) handler(link, request);
  };
}

void HandlerGuard::end() {
  std::lock_guard guard(state_->lock);
  state_->ended = true;
}

}  // namespace loopback
