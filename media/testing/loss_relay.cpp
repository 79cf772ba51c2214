#include "media/testing/loss_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <limits>

#include "media/engine/rtp_video/video_rtp_socket.h"

namespace {

constexpr int kPollMs = 5;
constexpr int kBurstOverMs = 1;  // the pause after which a held packet's burst counts as over

uint64_t mixBits(uint64_t value) {  // splitmix64's finaliser
  value += 0x9E3779B97F4A7C15ull;
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

sockaddr_in loopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  return address;
}

}  // namespace

LossRelay::LossRelay(int toPort) : toPort_(toPort) {
  socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof address;
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    return;
  }
  const int size = 1 << 20;  // a key frame comes in a burst
  ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
}

LossRelay::~LossRelay() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  if (socket_ >= 0) ::close(socket_);
}

void LossRelay::setRule(Rule rule) {
  std::lock_guard guard(lock_);
  rule_ = std::move(rule);
}

void LossRelay::setDelay(Delay delay) {
  std::lock_guard guard(lock_);
  delay_ = std::move(delay);
}

void LossRelay::sendDelayedUpTo(int64_t index) {
  while (!delayed_.empty() && delayed_.begin()->first <= index) {
    sendOn(delayed_.begin()->second);
    delayed_.erase(delayed_.begin());
  }
}

void LossRelay::releaseHeld() {
  std::lock_guard guard(lock_);
  releaseOvertaken();
  sendDelayedUpTo(std::numeric_limits<int64_t>::max());
  if (!held_) return;
  sendOn(*held_);
  held_.reset();
}

void LossRelay::setReorderDepth(int packets) {
  std::lock_guard guard(lock_);
  reorderDepth_ = packets;
}

void LossRelay::releaseOvertaken() {
  if (!overtaken_) return;
  if (overtakenBy_ > 0) ++reordered_;
  sendOn(*overtaken_);
  overtaken_.reset();
  holdingOvertaken_ = false;
}

std::vector<LossRelay::Packet> LossRelay::droppedPackets() const {
  std::lock_guard guard(lock_);
  return droppedPackets_;
}

void LossRelay::run() {
  std::vector<uint8_t> datagram(65536);
  while (running_) {
    pollfd wait{socket_, POLLIN, 0};
    if (::poll(&wait, 1, holdingOvertaken_ ? kBurstOverMs : kPollMs) <= 0) {
      std::lock_guard guard(lock_);
      releaseOvertaken();  // the burst it belongs to is over
      continue;
    }
    for (;;) {
      datagram.resize(65536);
      const ssize_t got = ::recv(socket_, datagram.data(), datagram.size(), MSG_DONTWAIT);
      if (got < 0) break;
      datagram.resize(static_cast<size_t>(got));
      handle(datagram);
    }
  }
}

void LossRelay::sendOn(const std::vector<uint8_t>& datagram) {
  const sockaddr_in to = loopbackAddress(toPort_);
  ::sendto(socket_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
  ++forwarded_;
}

void LossRelay::handle(const std::vector<uint8_t>& datagram) {
  std::lock_guard guard(lock_);
  if (held_ && heldPassed_) {
    sendOn(*held_);
    held_.reset();
  }
  Packet packet;
  if (!mediaengine::parseRtpPacket(datagram.data(), datagram.size(), packet.rtp)) {
    sendOn(datagram);
    return;
  }
  if (!started_) {
    started_ = true;
    firstSequence_ = packet.rtp.sequence;
  }
  const auto offset = static_cast<uint16_t>(packet.rtp.sequence - firstSequence_);
  const auto delta = static_cast<int16_t>(static_cast<uint16_t>(offset - static_cast<uint16_t>(newest_)));
  packet.index = newest_ + delta;
  if (packet.index > newest_) newest_ = packet.index;
  packet.copy = copies_[packet.index]++;
  if (overtaken_ && packet.rtp.timestamp != overtakenTimestamp_) releaseOvertaken();  // a later frame
  // Counted as seen only once its verdict is carried out: a test that finds every packet seen
  // then finds every forwarded one counted too, and waits for the receiver to read it.
  const Verdict verdict = rule_ ? rule_(packet) : Verdict::kForward;
  if (verdict == Verdict::kDrop) {
    ++dropped_;
    droppedPackets_.push_back(std::move(packet));
  } else if (verdict == Verdict::kHoldOnePacket) {
    if (held_) sendOn(*held_);
    held_ = datagram;
    heldPassed_ = false;
  } else if (verdict == Verdict::kOvertaken) {
    releaseOvertaken();
    overtaken_ = datagram;
    holdingOvertaken_ = true;
    overtakenTimestamp_ = packet.rtp.timestamp;
    overtakenBy_ = 0;
  } else if (const int wait = delay_ ? delay_(packet) : 0; wait > 0) {
    delayed_.emplace(packet.index + wait, datagram);
    ++delayedCount_;
    ++reordered_;
  } else {
    sendOn(datagram);
    if (held_) heldPassed_ = true;
    if (overtaken_ && ++overtakenBy_ >= reorderDepth_) releaseOvertaken();
  }
  sendDelayedUpTo(packet.index);
  ++seen_;
}

LossRelay::Rule LossRelay::dropFirstCopies(std::set<int64_t> indices) {
  return [indices = std::move(indices)](const Packet& packet) {
    return packet.copy == 0 && indices.count(packet.index) ? Verdict::kDrop : Verdict::kForward;
  };
}

LossRelay::Rule LossRelay::dropShare(double share, uint64_t seed, int64_t untilIndex) {
  const auto threshold = static_cast<uint64_t>(share * 18446744073709551615.0);
  return [=](const Packet& packet) {
    if (packet.index >= untilIndex) return Verdict::kForward;
    const uint64_t draw = mixBits(seed ^ mixBits(static_cast<uint64_t>(packet.index) * 64 +
                                                 static_cast<uint64_t>(packet.copy)));
    return draw < threshold ? Verdict::kDrop : Verdict::kForward;
  };
}

LossRelay::Rule LossRelay::overtakeEvery(int64_t period) {
  return [period](const Packet& packet) {
    return packet.copy == 0 && packet.index % period == 0 ? Verdict::kOvertaken : Verdict::kForward;
  };
}

LossRelay::Rule LossRelay::holdOnePacket(std::set<int64_t> indices) {
  return [indices = std::move(indices)](const Packet& packet) {
    return packet.copy == 0 && indices.count(packet.index) ? Verdict::kHoldOnePacket
                                                          : Verdict::kForward;
  };
}

LossRelay::Delay LossRelay::delayEvery(int64_t period, int packets) {
  return [period, packets](const Packet& packet) {
    return packet.copy == 0 && packet.index % period == 0 ? packets : 0;
  };
}

LossRelay::Delay LossRelay::delayFirstCopies(std::set<int64_t> indices, int packets) {
  return [indices = std::move(indices), packets](const Packet& packet) {
    return packet.copy == 0 && indices.count(packet.index) ? packets : 0;
  };
}
