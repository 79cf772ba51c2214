#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <vector>

#include "media/engine/transport/rtp_transport.h"

// The receive side of audio retransmission: when switched on, incoming packets may be held back
// in a store ordered by RTP time stamp while missing sequence numbers are asked for again (the
// NACK sender turns the list into RTCP), and go on to the jitter buffer in order once the gap is
// filled or waiting longer is pointless. With a playout deadline registered, the wait also ends
// before the held sound is due to play, and a number is asked for again as soon as an answer to
// the last request could have come: waiting never costs sound that would have played without it.
namespace mediaengine {

class AudioNackSender {
 public:
  virtual ~AudioNackSender() = default;
  virtual void sendNack(const uint16_t* sequenceNumbers, int count) = 0;
};

class AudioCodingModuleImpl {
 public:
  // Hands a packet to the jitter buffer (the channel's playout); answers 0 or -1.
  using Deliver = std::function<int(const RtpPacket& packet)>;
  // Milliseconds before the sound of that RTP time stamp is due to play (0 or less: now).
  using DueIn = std::function<int(uint32_t timestamp)>;
  // Held sound is let go this long before it is due: processing runs every 10-15 ms beside the
  // 10 ms playout blocks.
  static constexpr int kReleaseBeforeDueMs = 30;
  // A number is asked for again no sooner than this, nor than the round trip and 10 ms.
  static constexpr int kMinRepeatMs = 20;
  static constexpr int kRequestTableSize = 200;
  static constexpr int kMaxRequestsPerRun = 200;
  static constexpr int kHistorySize = 20;
  static constexpr int kMaxRequestsPerSequence = 3;

  explicit AudioCodingModuleImpl(Deliver deliver);
  ~AudioCodingModuleImpl();
  AudioCodingModuleImpl(const AudioCodingModuleImpl&) = delete;
  AudioCodingModuleImpl& operator=(const AudioCodingModuleImpl&) = delete;

  // The packet's payload and header; rtt toward the sender in ms, 0 when none is known.
  int IncomingPacket(const RtpPacket& packet, uint16_t rttMs);
  int Process();
  // -1: process now (packets held and more than 10 ms since the last run), else 1.
  int TimeUntilNextProcess();
  int EnableLostRetrans(bool enable);
  void RegisterNackSender(AudioNackSender* sender);
  void setPlayoutDeadline(DueIn dueIn);

  // What tests and the channel look at.
  bool retransmissionEnabled() const;
  size_t heldPackets() const;
  uint16_t mostWaitTimeMs() const;
  int32_t playPacketSequence() const;
  uint32_t playPacketTimestamp() const;
  // Whether this sequence number was asked for again (its copy that comes is a resend).
  bool requested(uint16_t sequence) const;

  // Wall-clock ms from the process clock, wrapping at 32 bits.
  static uint32_t NowMs();

 private:
  struct RetransPacket {
    RtpPacket packet;
    bool playWaitRetrans = false;
    uint32_t arriveTime = 0;
  };
  struct SequenceEntry {
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
  };
  struct RequestEntry {
    uint16_t sequence = 0;
    uint32_t count = 0;
    uint32_t lastTime = 0;
  };
  bool estimateWait(const RtpPacket& packet);
  void request(uint16_t sequence, uint32_t now, uint16_t interval, std::vector<uint16_t>& list,
               bool& waiting, const RetransPacket*& play, const RetransPacket& current);
  int deliverDirect(const RtpPacket& packet);
  bool waitIsOver(const RetransPacket& held, uint32_t now) const;
  uint16_t repeatInterval() const;

  mutable std::recursive_mutex lock_;
  const Deliver deliver_;
  bool enabled_ = false;
  std::list<RetransPacket> store_;     // oldest first
  std::list<SequenceEntry> history_;   // oldest first
  int32_t playPacketSequence_ = -1;
  uint32_t playPacketTimestamp_ = 0;
  uint16_t mostWaitTime_ = 1000;
  uint32_t lastProcessTime_ = 0;
  RequestEntry requests_[kRequestTableSize] = {};
  AudioNackSender* nackSender_ = nullptr;
  DueIn dueIn_;
  uint16_t rttMs_ = 0;
};

}  // namespace mediaengine
