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
// filled or waiting longer is pointless.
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

  // What tests and the channel look at.
  bool retransmissionEnabled() const;
  size_t heldPackets() const;
  uint16_t mostWaitTimeMs() const;
  int32_t playPacketSequence() const;
  uint32_t playPacketTimestamp() const;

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
};

}  // namespace mediaengine
