/*
 * Carries one voice channel's sound both ways between 10 ms blocks and RTP packets. Outgoing
 * blocks gather in pending_ until the encoder has a full packet, unless a running telephone event
 * takes their place. Incoming packets are counted and pass through the receive module, whose
 * delivery decodes them into the playout buffer that playoutBlock reads. Public methods take lock_
 * and private helpers expect it held, since a std::mutex cannot be locked twice by one thread.
 * DTMF and time-out callbacks are only collected here, for the caller to run without the lock.
 */
#include "media/engine/voice/voice_channel.h"

#include <algorithm>
#include <cmath>

#include "media/engine/rtp_video/rtcp_feedback.h"
#include "platform/base/clock.h"

namespace mediaengine {
namespace {

// Booked per packet beside its bytes: IP, UDP and link overhead as the statistics count them.
constexpr int kSentAudioOverhead = 54;
constexpr int kReceivedOverhead = 42;
// An event packet whose time stamp is this far behind the current event's belongs to an older
// event (5 s); further back it is a new stream.
constexpr uint32_t kEventAgeSamples = 40000;
constexpr size_t kMinEventPacketBytes = 16;
// An event packet covers 20 ms and a tick 10 ms, so one goes out on every second tick.
constexpr int kTicksPerEventPacket = TelephoneEventSender::kPacketMs / 10;

std::vector<std::pair<int, int>> channelPayloads() {
  std::vector<std::pair<int, int>> payloads;
  for (const CodecInst& codec : listedAudioCodecs()) payloads.emplace_back(codec.pltype, codec.plfreq);
  return payloads;
}

}  // namespace

VoiceChannel::VoiceChannel(int id, std::string bindAddress, PacketImpairment impairment,
                           MediaClock clock)
    : id_(id),
      bindAddress_(std::move(bindAddress)),
      clock_(std::move(clock)),
      transport_(channelPayloads()),
      receiveModule_([this](const RtpPacket& packet) {
        // Both ways a packet leaves the module, from IncomingPacket or from Process, end here with
        // lock_ already held.
        decodeIntoPlayout(packet);
        return 0;
      }) {
  transport_.setImpairment(std::move(impairment));
  // Asked from the module's processing, which runs under lock_.
  receiveModule_.setPlayoutDeadline([this](uint32_t timestamp) {
    if (!playing_) return 0;
    // Turns samples into milliseconds: at 8000 Hz, 400 samples until due are 50 ms.
    return static_cast<int>(playout_.samplesUntilDue(timestamp) * 1000 / kVoiceSampleRate);
  });
  // Telephone events stay out of the map, so their packets neither steer the playout delay nor
  // reach a decoder.
  for (const CodecInst& codec : listedAudioCodecs())
    if (codec.pltype != kTelephoneEventPayloadType) receiveCodecs_[codec.pltype] = codec;
}

int VoiceChannel::setLocalReceiver(int rtpPort, int rtcpPort) {
  std::lock_guard guard(lock_);
  return transport_.bind(bindAddress_, rtpPort, rtcpPort);
}

int VoiceChannel::setSendDestination(int rtpPort, const std::string& address, int rtcpPort) {
  std::lock_guard guard(lock_);
  return transport_.setDestination(address, rtpPort, rtcpPort);
}

int VoiceChannel::setReceiving(bool on) {
  std::lock_guard guard(lock_);
  // Receiving needs setLocalReceiver to have succeeded first; switching off works in either state.
  if (on && !transport_.bound()) return -1;
  receiving_ = on;
  timeoutFired_ = false;
  lastActivity_ = foundation::clock().now();  // the time-out counts from the start
  return 0;
}

int VoiceChannel::setSending(bool on) {
  std::lock_guard guard(lock_);
  // A destination and an encoder must be set before sending starts, in either order.
  if (on && (!transport_.hasDestination() || !encoder_)) return -1;
  sending_ = on;
  // Drops a partly filled packet, so that sound from before the switch is not sent in front of new
  // sound.
  pending_.clear();
  return 0;
}

bool VoiceChannel::sending() const {
  std::lock_guard guard(lock_);
  return sending_;
}

int VoiceChannel::setPlaying(bool on) {
  std::lock_guard guard(lock_);
  playing_ = on;
  // Runs even when playing was already on, so a repeated start also discards the sound waiting in
  // the buffer.
  playout_.reset();
  timeoutFired_ = false;
  lastActivity_ = foundation::clock().now();
  return 0;
}

int VoiceChannel::setSendCodec(const CodecInst& codec) {
  // Built before the lock is taken, and on failure the old codec and encoder stay in use.
  auto encoder = makeAudioEncoder(codec);
  if (!encoder) return -1;
  std::lock_guard guard(lock_);
  sendCodec_ = codec;
  encoder_ = std::move(encoder);
  // The new encoder may want another packet length, so it starts with no samples gathered for the
  // old one.
  pending_.clear();
  return 0;
}

int VoiceChannel::setReceivePayloadType(const CodecInst& codec) {
  // An RTP payload type has seven bits, hence 0 to 127.
  if (codec.pltype < 0 || codec.pltype > 127) return -1;
  // This decoder is only a test that the codec is supported; the one in use is made when the first
  // packet of the type arrives.
  if (!makeAudioDecoder(codec)) return -1;
  std::lock_guard guard(lock_);
  receiveCodecs_[codec.pltype] = codec;
  // Removes a decoder built for the earlier codec under this number; otherwise decodeIntoPlayout
  // would go on using it.
  decoders_.erase(codec.pltype);
  return 0;
}

void VoiceChannel::setNetworkType(bool wifi) {
  std::lock_guard guard(lock_);
  wifi_ = wifi;
}

void VoiceChannel::setDtmfCallback(DtmfCallback callback) {
  std::lock_guard guard(lock_);
  dtmfCallback_ = callback;
}

void VoiceChannel::setTimeoutCallback(MediaTimeoutCallback callback) {
  std::lock_guard guard(lock_);
  timeoutCallback_ = callback;
}

int VoiceChannel::setPacketTimeout(bool enable, int seconds, double now) {
  if (enable && seconds <= 0) return -1;
  std::lock_guard guard(lock_);
  timeoutSeconds_ = enable ? seconds : 0.0;
  timeoutFired_ = false;
  lastActivity_ = now;
  return 0;
}

int VoiceChannel::sendTelephoneEvent(int code, int lengthMs, int attenuationDb) {
  std::lock_guard guard(lock_);
  // One event at a time: a second one is refused, not queued, while the first still runs.
  if (!sending_ || events_.active()) return -1;
  if (!events_.start(code, lengthMs, attenuationDb, sendTimestamp_)) return -1;
  // Zero makes the very next sendBlock emit the event's first packet.
  eventTicks_ = 0;
  return 0;
}

// Keeps two separate accounts. Traffic per network grows for audio whenever the transport does not
// report an error, even if it returns 0, while the packet and byte counters grow only on a
// positive result. Telephone events pass bookAsAudio as false, so they appear in the counters but
// not in the traffic.
void VoiceChannel::sendPacket(uint8_t payloadType, bool marker, uint32_t timestamp,
                              const uint8_t* payload, size_t length, double now, bool bookAsAudio) {
  const int sent = transport_.send(payloadType, marker, timestamp, payload, length);
  if (sent < 0) return;
  if (bookAsAudio && length > 0) {
    const int64_t booked = static_cast<int64_t>(length) + kSentAudioOverhead;
    (wifi_ ? traffic_.sendWifi : traffic_.sendMobile) += booked;
    // Zero stands for no traffic yet; the first booking in either direction fixes the start, in
    // whole seconds.
    if (traffic_.start == 0) traffic_.start = static_cast<int64_t>(now);
  }
  if (sent > 0) {
    // The 32-bit counters wrap to zero after 4294967295.
    bytesSent_ += static_cast<uint32_t>(length);
    ++packetsSent_;
  }
}

// Called once per 10 ms tick with one block. It sends at most one packet per call: with a packet
// two blocks long, the first call only stores its block and the second one encodes both.
void VoiceChannel::sendBlock(const int16_t* block, double now) {
  std::lock_guard guard(lock_);
  if (!sending_ || !encoder_) return;
  if (events_.active()) {
    // Telephone events take the place of the sound while they last.
    if (eventTicks_++ % kTicksPerEventPacket == 0) {
      uint8_t payload[4];
      bool marker = false;
      if (events_.next(payload, marker))
        sendPacket(kTelephoneEventPayloadType, marker, events_.timestamp(), payload, sizeof payload,
                   now, false);
    }
    // The clock runs on through the event while the event's packets keep their start stamp, so
    // sound that follows is stamped after the gap.
    sendTimestamp_ += kVoiceTickSamples;
    pending_.clear();
    return;
  }
  pending_.insert(pending_.end(), block, block + kVoiceTickSamples);
  const size_t packetSamples = static_cast<size_t>(encoder_->samplesPerPacket());
  if (pending_.size() < packetSamples) return;
  uint8_t payload[1500];
  const int bytes = encoder_->encode(pending_.data(), payload, sizeof payload);
  const uint32_t timestamp = sendTimestamp_;
  // Moves on even if the encoder gives no bytes, so lost output leaves a gap in time and does not
  // shift later sound.
  sendTimestamp_ += static_cast<uint32_t>(packetSamples);
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(packetSamples));
  if (bytes > 0)
    sendPacket(static_cast<uint8_t>(sendCodec_.pltype), false, timestamp, payload,
               static_cast<size_t>(bytes), now, true);
}

bool VoiceChannel::playoutBlock(int16_t* block, double playTime) {
  std::lock_guard guard(lock_);
  if (!playing_) return false;
  playout_.play(block, playTime);
  return true;
}

// Sockets are handed out as soon as the transport is bound, whether or not receiving_ is set,
// because receiveWaiting empties them in both states.
std::vector<int> VoiceChannel::receiveSockets() const {
  std::lock_guard guard(lock_);
  if (!transport_.bound()) return {};
  return {transport_.rtpSocket(), transport_.rtcpSocket()};
}

void VoiceChannel::bookReceived(size_t bytes, double now) {
  (wifi_ ? traffic_.receiveWifi : traffic_.receiveMobile) +=
      static_cast<int64_t>(bytes) + kReceivedOverhead;
  if (traffic_.start == 0) traffic_.start = static_cast<int64_t>(now);
}

void VoiceChannel::countReceived(const RtpPacket& packet) {
  receiveStats_.count(packet.sequence, packet.timestamp, packet.arrival);
  bytesReceived_ += static_cast<uint32_t>(packet.payload.size());
  ++packetsReceived_;
}

// Reports each event once, although it arrives as many packets with the same time stamp. With
// consumed left false the packet takes the ordinary audio path; with true it stops here. The digit
// and callback are only stored in callbacks.
void VoiceChannel::handleTelephoneEvent(const RtpPacket& packet, ChannelCallbacks& callbacks,
                                        bool& consumed) {
  consumed = false;
  if (!dtmfCallback_ || packet.payloadType != kTelephoneEventPayloadType ||
      packet.packetBytes < kMinEventPacketBytes || packet.payload.empty())
    return;
  // The subtraction is unsigned. With the current event at 16000, a packet at 16000 gives 0 and
  // one at 8000 gives 8000, both ignored; one at 24000 wraps to 4294959296 and counts as a new
  // event.
  if (hasEventTimestamp_ && packet.ssrc == lastEventSsrc_ &&
      lastEventTimestamp_ - packet.timestamp < kEventAgeSamples)
    return;  // the current event again, or a late packet of an earlier one
  consumed = true;
  const auto character = telephoneEventCharacter(packet.payload[0]);
  // An event number without a character is not remembered, so the current event stays the one that
  // later packets are compared with.
  if (!character) return;
  callbacks.dtmf = dtmfCallback_;
  callbacks.digits.push_back(*character);
  hasEventTimestamp_ = true;
  lastEventTimestamp_ = packet.timestamp;
  lastEventSsrc_ = packet.ssrc;
}

bool VoiceChannel::playsPayload(uint8_t payloadType) const {
  return playing_ && receiveCodecs_.count(payloadType) > 0;
}

void VoiceChannel::decodeIntoPlayout(const RtpPacket& packet) {
  if (!playing_ || packet.payload.empty()) return;
  const auto codec = receiveCodecs_.find(packet.payloadType);
  if (codec == receiveCodecs_.end()) return;  // unknown payload: dropped
  // One decoder per payload type is kept between packets, so any state it holds carries on through
  // the stream.
  auto& decoder = decoders_[packet.payloadType];
  if (!decoder) decoder = makeAudioDecoder(codec->second);
  if (!decoder) return;
  std::vector<int16_t> samples;
  if (!decoder->decode(packet.payload.data(), packet.payload.size(), samples) || samples.empty())
    return;
  playout_.insert(packet.timestamp, std::move(samples));
}

// Reads the sockets before looking at receiving_, so packets that came while receiving is off are
// thrown away and not played later. RTCP is booked as traffic even then; RTP is booked and counted
// only while receiving.
void VoiceChannel::receiveWaiting(double now, ChannelCallbacks& callbacks) {
  std::lock_guard guard(lock_);
  if (!transport_.bound()) return;
  const uint64_t rtcpBefore = transport_.rtcpBytesReceived();
  const uint64_t rtcpPacketsBefore = transport_.rtcpPacketsReceived();
  std::vector<RtpPacket> packets;
  transport_.receive(packets, clock_);
  const uint64_t rtcpPackets = transport_.rtcpPacketsReceived() - rtcpPacketsBefore;
  if (rtcpPackets > 0) {
    // bookReceived adds the overhead of one packet, so the others' is added here. Two packets of
    // 100 bytes together book 100 + 42 + 42 = 184.
    bookReceived(static_cast<size_t>(transport_.rtcpBytesReceived() - rtcpBefore) +
                     (rtcpPackets - 1) * kReceivedOverhead,
                 now);
  }
  if (!receiving_) return;
  for (const RtpPacket& packet : packets) {
    bookReceived(packet.packetBytes, now);
    // Only RTP counts as activity, and it also arms the time-out again after it has fired.
    lastActivity_ = now;
    timeoutFired_ = false;
    // Telephone events share the stream's sequence numbers: counted like any packet.
    countReceived(packet);
    bool consumed = false;
    handleTelephoneEvent(packet, callbacks, consumed);
    if (!consumed) {
      // How late sound comes sets the playout delay; a resend is late by design.
      if (playsPayload(packet.payloadType) && !receiveModule_.requested(packet.sequence))
        playout_.arrived(packet.timestamp, packet.arrival);
      // Capped before the cast: 70000 ms becomes 65535 and does not wrap to 4464.
      const auto rtt = static_cast<uint16_t>(std::min(transport_.roundTripMs(), 65535));
      // The hold-back store refuses what is older than sound it let go; playout still places
      // it if it is not due yet.
      if (receiveModule_.IncomingPacket(packet, rtt) < 0) decodeIntoPlayout(packet);
    }
    // Called with lock_ held, unlike the DTMF and time-out callbacks, so the tap must not call
    // back into this channel.
    if (receivedTap_) receivedTap_(packet.payloadType, packet.sequence);
  }
  // A resend that fills a gap plays at once, not on the next processing run.
  if (receiveModule_.heldPackets() > 0) receiveModule_.Process();
}

void VoiceChannel::setReceivedTap(PacketTap tap) {
  std::lock_guard guard(lock_);
  receivedTap_ = std::move(tap);
}

void VoiceChannel::setNack(bool on) {
  std::lock_guard guard(lock_);
  transport_.setNackHistory(on);
  // The module asks for lost packets through sendNack of this object; switching off unregisters
  // it.
  receiveModule_.RegisterNackSender(on ? this : nullptr);
  receiveModule_.EnableLostRetrans(on);
}

size_t VoiceChannel::heldPackets() const {
  std::lock_guard guard(lock_);
  return receiveModule_.heldPackets();
}

uint64_t VoiceChannel::resentPackets() const {
  std::lock_guard guard(lock_);
  return transport_.resentPackets();
}

void VoiceChannel::processHeldPackets() {
  std::lock_guard guard(lock_);
  // Only a negative time is due; at exactly zero the run is left to the next call.
  if (receiveModule_.TimeUntilNextProcess() < 0) receiveModule_.Process();
}

void VoiceChannel::sendNack(const uint16_t* sequenceNumbers, int count) {
  // Runs under lock_, from the module's processing.
  const auto nack = buildRtcpNack(transport_.sendSsrc(), transport_.receiveSsrc(), sequenceNumbers,
                                  static_cast<size_t>(count));
  if (transport_.sendRtcp(nack.data(), nack.size()) > 0)
    nackedNumbersSent_ += static_cast<uint64_t>(count);
}

uint64_t VoiceChannel::nackedNumbersSent() const {
  std::lock_guard guard(lock_);
  return nackedNumbersSent_;
}

std::vector<uint16_t> VoiceChannel::nackedByPeer() const {
  std::lock_guard guard(lock_);
  return transport_.nackedByPeer();
}

// Fires once per silence: with a limit of 30 s and the last packet at 100, the first check at 130
// or later reports it, and then nothing more until a packet or a restart clears timeoutFired_.
void VoiceChannel::checkTimeout(double now, ChannelCallbacks& callbacks) {
  std::lock_guard guard(lock_);
  if (timeoutSeconds_ <= 0.0 || !timeoutCallback_ || !(receiving_ || playing_) || timeoutFired_)
    return;
  // Zero means no starting point yet, so the count begins now; measured from zero, the silence
  // would look far too long.
  if (lastActivity_ == 0.0) {
    lastActivity_ = now;
    return;
  }
  if (now - lastActivity_ < timeoutSeconds_) return;
  timeoutFired_ = true;
  callbacks.timeout = timeoutCallback_;
  callbacks.timedOut = true;
}

VoiceChannel::PlayoutFigures VoiceChannel::playoutFigures() const {
  std::lock_guard guard(lock_);
  return {playout_.delayMs(), playout_.latePackets()};
}

CallStatistics VoiceChannel::statistics() {
  std::lock_guard guard(lock_);
  CallStatistics out;
  // Until a first packet is counted, the reception figures keep their defaults.
  if (receiveStats_.started()) {
    out.cumulativeLost = receiveStats_.cumulativeLost();
    out.extendedMax = receiveStats_.extendedMax();
    out.fractionLost = receiveStats_.takeFractionLost();
    out.jitterSamples = receiveStats_.jitter();
  }
  out.rttMs = transport_.roundTripMs();
  out.bytesSent = bytesSent_;
  out.packetsSent = packetsSent_;
  out.bytesReceived = bytesReceived_;
  out.packetsReceived = packetsReceived_;
  return out;
}

ChannelTraffic VoiceChannel::traffic() const {
  std::lock_guard guard(lock_);
  return traffic_;
}

PeerReport VoiceChannel::peerReport() const {
  std::lock_guard guard(lock_);
  return transport_.peerReport();
}

}  // namespace mediaengine
