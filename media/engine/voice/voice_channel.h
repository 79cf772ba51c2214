#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/engine/audio_coding/audio_coding_module.h"
#include "media/engine/audio_coding/playout_buffer.h"
#include "media/engine/interface/engine_types.h"
#include "media/engine/rtp_video/rtp_reception_statistics.h"
#include "media/engine/transport/media_clock.h"
#include "media/engine/transport/rtp_transport.h"
#include "media/engine/voice/audio_codecs.h"
#include "media/engine/voice/environment.h"
#include "media/engine/voice/telephone_events.h"

namespace mediaengine {

// What a channel's receive step leaves for the engine to call once no lock is held.
struct ChannelCallbacks {
  DtmfCallback dtmf = nullptr;
  std::vector<char> digits;
  MediaTimeoutCallback timeout = nullptr;
  bool timedOut = false;
};

// Traffic per network kind, booked as the channel had it at each packet.
struct ChannelTraffic {
  int64_t start = 0;
  int64_t sendMobile = 0, receiveMobile = 0, sendWifi = 0, receiveWifi = 0;
};

// One voice channel: its transport, send codec and encoder, receive decoders by payload type,
// playout buffer, telephone events, packet time-out and statistics. Every member locks the
// channel; the engine calls the audio-path members from its audio thread and the receive
// members from its network thread.
class VoiceChannel final : private AudioNackSender {
 public:
  // Packets' arrivals and playout are timed on `clock`.
  VoiceChannel(int id, std::string bindAddress, PacketImpairment impairment,
               MediaClock clock = MediaClock());

  int setLocalReceiver(int rtpPort, int rtcpPort);
  int setSendDestination(int rtpPort, const std::string& address, int rtcpPort);
  int setReceiving(bool on);
  int setSending(bool on);
  bool sending() const;
  int setPlaying(bool on);
  int setSendCodec(const CodecInst& codec);
  int setReceivePayloadType(const CodecInst& codec);
  void setNetworkType(bool wifi);
  void setDtmfCallback(DtmfCallback callback);
  void setTimeoutCallback(MediaTimeoutCallback callback);
  int setPacketTimeout(bool enable, int seconds, double now);
  int sendTelephoneEvent(int code, int lengthMs, int attenuationDb);
  void setReceivedTap(PacketTap tap);

  // Audio thread: one 10 ms block of processed microphone sound; sends what is due.
  void sendBlock(const int16_t* block, double now);
  // Audio thread: the next 10 ms of received sound, to be played at `playTime` (on the
  // channel's clock); false when not playing.
  bool playoutBlock(int16_t* block, double playTime);

  // Network thread: reads every waiting packet and checks the time-out.
  void receiveWaiting(double now, ChannelCallbacks& callbacks);
  void checkTimeout(double now, ChannelCallbacks& callbacks);
  // Sockets to wait on (none while not receiving).
  std::vector<int> receiveSockets() const;

  // Audio NACK: received packets may wait in the hold-back store for lost ones, which are asked
  // for with RTCP generic NACKs.
  void setNack(bool on);
  // Network thread: plays held packets whose wait is over, sends the NACK list.
  void processHeldPackets();
  std::vector<uint16_t> nackedByPeer() const;
  // Packets this channel sent again because the peer asked for them.
  uint64_t resentPackets() const;
  // Received packets waiting in the hold-back store, and how many sequence numbers this channel
  // asked its peer for so far.
  size_t heldPackets() const;
  uint64_t nackedNumbersSent() const;

  // How far playout trails the quickest packets, and how many packets came after their sound
  // was due.
  struct PlayoutFigures {
    int delayMs = 0;
    uint64_t latePackets = 0;
  };
  PlayoutFigures playoutFigures() const;

  CallStatistics statistics();
  ChannelTraffic traffic() const;
  PeerReport peerReport() const;

 private:
  void bookReceived(size_t bytes, double now);
  void countReceived(const RtpPacket& packet);
  void handleTelephoneEvent(const RtpPacket& packet, ChannelCallbacks& callbacks, bool& consumed);
  void decodeIntoPlayout(const RtpPacket& packet);
  bool playsPayload(uint8_t payloadType) const;
  void sendNack(const uint16_t* sequenceNumbers, int count) override;
  void sendPacket(uint8_t payloadType, bool marker, uint32_t timestamp, const uint8_t* payload,
                  size_t length, double now, bool bookAsAudio);

  mutable std::mutex lock_;
  const int id_;
  const std::string bindAddress_;
  const MediaClock clock_;
  RtpTransport transport_;
  AudioCodingModuleImpl receiveModule_;  // its deliveries run under lock_
  bool receiving_ = false, sending_ = false, playing_ = false, wifi_ = false;

  CodecInst sendCodec_{};
  std::unique_ptr<AudioEncoder> encoder_;
  std::vector<int16_t> pending_;  // microphone samples waiting for a full packet
  uint32_t sendTimestamp_ = randomRtpValue();  // a random start, as RFC 3550 asks
  TelephoneEventSender events_;
  int eventTicks_ = 0;

  std::map<int, CodecInst> receiveCodecs_;  // by payload type
  std::map<int, std::unique_ptr<AudioDecoder>> decoders_;
  PlayoutBuffer playout_;

  DtmfCallback dtmfCallback_ = nullptr;
  bool hasEventTimestamp_ = false;
  uint32_t lastEventTimestamp_ = 0;
  uint32_t lastEventSsrc_ = 0;

  MediaTimeoutCallback timeoutCallback_ = nullptr;
  double timeoutSeconds_ = 0.0;
  double lastActivity_ = 0.0;
  bool timeoutFired_ = false;

  PacketTap receivedTap_;
  RtpReceptionStatistics receiveStats_{kVoiceSampleRate};
  uint32_t bytesSent_ = 0, packetsSent_ = 0, bytesReceived_ = 0, packetsReceived_ = 0;
  ChannelTraffic traffic_;
  uint64_t nackedNumbersSent_ = 0;
};

}  // namespace mediaengine
