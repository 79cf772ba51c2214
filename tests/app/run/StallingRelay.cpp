#include "tests/app/run/StallingRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/QVprotobuf/login/ReceivedMessages.h"
#include "servicecore/source/tcp/tcp_frame.h"

namespace {

constexpr uint32_t kInviteEvent = 1;
// How often a stalled link looks whether its stall is over.
constexpr int kStallTickMs = 10;

using Clock = std::chrono::steady_clock;

sockaddr_in loopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

bool makeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A socket linked to the service, or -1.
int connectTo(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const sockaddr_in address = loopbackAddress(port);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || !makeNonBlocking(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool isInvite(const MsgLiteInner& envelope) {
  if (envelope.type() != qvproto::kCallSignallingType) return false;
  CallEventDataInner event;
  return qvproto::decodePayload(event, envelope.payload(), envelope.plainlen()) == 0 &&
         event.callevent() == kInviteEvent;
}

}  // namespace

struct StallingRelay::Link {
  int app = -1;
  int service = -1;
  std::string fromService;  // not yet a whole frame
  std::string toApp;
  std::string toService;
  bool stalling = false;
  bool stallEnded = false;
  Clock::time_point stallStart;
  bool invite = false;
  int framesHeld = 0;

  ~Link() {
    if (app >= 0) close(app);
    if (service >= 0) close(service);
  }
};

std::unique_ptr<StallingRelay> StallingRelay::start(uint16_t servicePort, Stall stall) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof address;
  int wake[2] = {-1, -1};
  if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      pipe2(wake, O_CLOEXEC) != 0) {
    if (listener >= 0) close(listener);
    return nullptr;
  }
  return std::unique_ptr<StallingRelay>(
      new StallingRelay(listener, wake[0], wake[1], ntohs(address.sin_port), servicePort, stall));
}

StallingRelay::StallingRelay(int listener, int wakeRead, int wakeWrite, uint16_t port, uint16_t servicePort,
                             Stall stall)
    : listener_(listener),
      wakeRead_(wakeRead),
      wakeWrite_(wakeWrite),
      port_(port),
      servicePort_(servicePort),
      stall_(stall),
      thread_([this] { run(); }) {}

StallingRelay::~StallingRelay() {
  const char stop = 0;
  while (write(wakeWrite_, &stop, 1) < 0 && errno == EINTR) {
  }
  thread_.join();
  links_.clear();
  close(listener_);
  close(wakeRead_);
  close(wakeWrite_);
}

StallingRelay::Held StallingRelay::held() const {
  std::lock_guard guard(heldLock_);
  return held_;
}

void StallingRelay::run() {
  for (;;) {
    std::vector<pollfd> polled{{wakeRead_, POLLIN, 0}, {listener_, POLLIN, 0}};
    bool stalled = false;
    for (const auto& link : links_) {
      const bool held = stalledNow(*link);
      stalled = stalled || held;
      const short toApp = !held && !link->toApp.empty() ? POLLOUT : 0;
      const short toService = !held && !link->toService.empty() ? POLLOUT : 0;
      polled.push_back({link->app, static_cast<short>(POLLIN | toApp), 0});
      polled.push_back({link->service, static_cast<short>(POLLIN | toService), 0});
    }
    if (poll(polled.data(), polled.size(), stalled ? kStallTickMs : -1) < 0 && errno != EINTR) return;
    if (polled[0].revents) return;
    if (polled[1].revents & POLLIN) accept();
    for (std::size_t i = 0; i < links_.size() && 2 + 2 * i + 1 < polled.size(); ++i) {
      Link& link = *links_[i];
      const short app = polled[2 + 2 * i].revents;
      const short service = polled[2 + 2 * i + 1].revents;
      bool open = true;
      if (app & (POLLIN | POLLHUP | POLLERR)) open = readFrom(link, false);
      if (open && (service & (POLLIN | POLLHUP | POLLERR))) open = readFrom(link, true);
      if (open) {
        takeFramesToApp(link);
        endStallIfDue(link);
        open = flush(link);
      }
      // A side that went away takes the other with it, as the app's link to the service ends.
      if (!open) {
        close(link.app);
        close(link.service);
        link.app = link.service = -1;
      }
    }
    std::erase_if(links_, [](const std::unique_ptr<Link>& link) { return link->app < 0; });
    for (auto& link : links_) endStallIfDue(*link);
  }
}

void StallingRelay::accept() {
  const int app = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (app < 0) return;
  auto link = std::make_unique<Link>();
  link->app = app;
  link->service = connectTo(servicePort_);
  if (link->service < 0) return;  // the app sees its link refused
  links_.push_back(std::move(link));
}

bool StallingRelay::readFrom(Link& link, bool fromService) {
  char chunk[16384];
  const ssize_t count = recv(fromService ? link.service : link.app, chunk, sizeof chunk, 0);
  if (count > 0) {
    (fromService ? link.fromService : link.toService).append(chunk, static_cast<std::size_t>(count));
    return true;
  }
  return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
}

void StallingRelay::takeFramesToApp(Link& link) {
  std::size_t taken = 0;
  for (;;) {
    const auto* front = reinterpret_cast<const uint8_t*>(link.fromService.data()) + taken;
    const TcpFrameItem item = tcp_frame_next(front, link.fromService.size() - taken);
    if (item.kind == TcpFrameItem::kNeedMore) break;
    if (item.kind == TcpFrameItem::kBadLength) {
      taken = link.fromService.size();  // not ours to judge: it goes on as it came
      break;
    }
    if (item.kind == TcpFrameItem::kFrame) {
      MsgLiteInner envelope;
      const bool read = ProtoFrameBuffer::decodeMessage(&envelope, front, item.size()) == 0;
      if (read && !stallUsed_ && envelope.type() == qvproto::kPushedMessageType) {
        stallUsed_ = true;
        link.stalling = true;
        link.stallStart = Clock::now();
      }
      if (stalledNow(link)) {
        ++link.framesHeld;
        link.invite = link.invite || (read && isInvite(envelope));
      }
    }
    taken += static_cast<std::size_t>(item.size());
  }
  link.toApp.append(link.fromService, 0, taken);
  link.fromService.erase(0, taken);
}

bool StallingRelay::flush(Link& link) {
  if (stalledNow(link)) return true;
  for (auto [fd, bytes] : {std::pair{link.app, &link.toApp}, std::pair{link.service, &link.toService}}) {
    while (!bytes->empty()) {
      const ssize_t count = send(fd, bytes->data(), bytes->size(), MSG_NOSIGNAL);
      if (count < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) break;
        if (errno == EINTR) continue;
        return false;
      }
      bytes->erase(0, static_cast<std::size_t>(count));
    }
  }
  return true;
}

bool StallingRelay::stalledNow(const Link& link) const { return link.stalling && !link.stallEnded; }

void StallingRelay::endStallIfDue(Link& link) {
  if (!stalledNow(link)) return;
  const auto stalled = Clock::now() - link.stallStart;
  if (!(link.invite && stalled >= stall_.atLeast) && stalled < stall_.atMost) return;
  link.stallEnded = true;
  flush(link);
  std::lock_guard guard(heldLock_);
  held_ = {true, link.invite, std::chrono::duration<double>(stalled).count(), link.framesHeld};
}
