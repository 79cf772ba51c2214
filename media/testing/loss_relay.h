#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "media/engine/transport/rtp_transport.h"

// A UDP forwarder on 127.0.0.1 that tests put in the RTP path between a sender and a receiver to
// play a bad network: it drops packets, sends one late, or lets the packets after one overtake
// it, as its rule says. It numbers the RTP packets it sees by sequence number from the first one
// (a resent packet keeps its number and counts its copies), so a rule picks the same packets on
// every run whatever the stream's random first sequence number. Datagrams that are no RTP pass
// unchanged.
class LossRelay {
 public:
  struct Packet {
    int64_t index = 0;  // sequence number less the first one seen, unwrapped
    int copy = 0;       // 0 the first time this number passes, 1 for its first resend, ...
    mediaengine::RtpPacket rtp;
  };
  enum class Verdict {
    kForward,
    kDrop,
    // Sent one packet late: after the next packet, just before the one after that (or at
    // releaseHeld), so that a receiver reading in between sees the two out of order.
    kHoldOnePacket,
    // Overtaken by the packets after it within its frame's burst, as a network reorders: sent
    // after the next setReorderDepth packets (2 unless set), or sooner when its frame ends
    // first (before a later frame's first packet, when the stream pauses, or at releaseHeld).
    kOvertaken,
  };
  using Rule = std::function<Verdict(const Packet&)>;
  // For a packet the rule forwards: how many packets it waits for, 0 for none. It goes right
  // after the packet that many places after it: that many packet times late, behind that one.
  using Delay = std::function<int(const Packet&)>;

  // Listens on a free port of 127.0.0.1 and forwards to 127.0.0.1:toPort; port() is 0 when no
  // port could be had.
  explicit LossRelay(int toPort);
  ~LossRelay();
  LossRelay(const LossRelay&) = delete;
  LossRelay& operator=(const LossRelay&) = delete;

  int port() const { return port_; }
  void setRule(Rule rule);
  void setDelay(Delay delay);
  // Sends every packet held back or delayed now.
  void releaseHeld();
  void setReorderDepth(int packets);

  // RTP packets judged, datagrams sent on (held ones once released), packets dropped.
  uint64_t seen() const { return seen_; }
  uint64_t forwarded() const { return forwarded_; }
  uint64_t dropped() const { return dropped_; }
  // Packets that went after one or more packets sent after them; those of them a Delay held.
  uint64_t reordered() const { return reordered_; }
  uint64_t delayed() const { return delayedCount_; }
  std::vector<Packet> droppedPackets() const;

  // Rules. The first copies of these packets are lost; resent copies pass.
  static Rule dropFirstCopies(std::set<int64_t> indices);
  // That share of the packets before `untilIndex` (every copy judged on its own), chosen by a
  // hash of the seed, the index and the copy: the same packets on every run.
  static Rule dropShare(double share, uint64_t seed, int64_t untilIndex);
  // The first copies of these packets go one packet late.
  static Rule holdOnePacket(std::set<int64_t> indices);
  // The first copies of these packets wait for `packets` packets.
  static Delay delayFirstCopies(std::set<int64_t> indices, int packets);
  // The first copy of one packet in every `period` (the first packet included) waits for
  // `packets` packets, whichever frames they belong to.
  static Delay delayEvery(int64_t period, int packets);
  // The first copy of one packet in every `period` (the first packet included) is overtaken.
  static Rule overtakeEvery(int64_t period);

 private:
  void run();
  void handle(const std::vector<uint8_t>& datagram);
  void sendOn(const std::vector<uint8_t>& datagram);
  void sendDelayedUpTo(int64_t index);
  void releaseOvertaken();

  int socket_ = -1;
  int port_ = 0;
  int toPort_ = 0;
  mutable std::mutex lock_;
  Rule rule_;
  bool started_ = false;
  uint16_t firstSequence_ = 0;
  int64_t newest_ = 0;
  std::map<int64_t, int> copies_;  // copies seen by index
  std::optional<std::vector<uint8_t>> held_;
  bool heldPassed_ = false;  // the packet after the held one went on
  int reorderDepth_ = 2;
  std::optional<std::vector<uint8_t>> overtaken_;
  uint32_t overtakenTimestamp_ = 0;
  int overtakenBy_ = 0;  // packets sent on since
  std::atomic<bool> holdingOvertaken_{false};
  std::vector<Packet> droppedPackets_;
  Delay delay_;
  std::multimap<int64_t, std::vector<uint8_t>> delayed_;  // by the index they go after
  std::atomic<uint64_t> seen_{0}, forwarded_{0}, dropped_{0}, reordered_{0}, delayedCount_{0};
  std::atomic<bool> running_{true};
  std::thread thread_;
};
