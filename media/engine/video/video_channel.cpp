/*
 * Runs one video stream in both directions over RTP. Going out, encodeFrame drives the encoder,
 * whose callback Encoded cuts or passes on payloads that sendPayload numbers, sends and keeps for
 * resending. Coming in, receiveWaiting empties both sockets; RTP passes through the assembler to
 * drainFrames and the decoder, whose callback Decoded renders the picture, while RTCP brings
 * key-frame requests, NACKs and reports. The periodic calls checkTimers and sendReports repair
 * losses and report. sendLock_ and receiveLock_ guard the two directions and are not nested in
 * each other; socketLock_ and trafficLock_ are taken last, inside either.
 */
#include "media/engine/video/video_channel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "media/engine/rtp_video/rtcp_feedback.h"
#include "media/engine/rtp_video/rtcp_reports.h"
#include "media/engine/rtp_video/vp8_rtp.h"
#include "media/engine/video_coding/h264_decoder.h"
#include "media/engine/video_coding/h264_encoder.h"
#include "media/engine/video_coding/vp8_codec.h"
#include "platform/base/clock.h"

namespace mediaengine {
namespace {

constexpr int64_t kVideoPacketOverhead = 42;  // what the network statistic adds per packet
// Bounds the loss list of one timer round; sendNacks also lets its request table grow to four
// times this, 400 entries, before it evicts.
constexpr size_t kMaxNacksPerRound = 100;
constexpr double kNackRepeatSeconds = 0.1;
constexpr int kMaxNacksPerPacket = 3;
// A request this old belongs to a sequence number's earlier use.
constexpr double kForgetRequestSeconds = 5.0;
constexpr char kConferenceAnswerPrefix[] = "[result:";

// Reads an optionally signed decimal and leaves `at` on the first character after it, so that the
// caller can go on from there. `value` is written only on success, but `at` may have moved on
// failure too: a lone "-" is consumed and refused.
bool readConferenceNumber(const char*& at, const char* end, int& value) {
  bool negative = false;
  if (at < end && *at == '-') {
    negative = true;
    ++at;
  }
  if (at >= end || *at < '0' || *at > '9') return false;
  long number = 0;
  while (at < end && *at >= '0' && *at <= '9') {
    number = number * 10 + (*at - '0');
    if (number > 1'000'000'000) return false;
    ++at;
  }
  value = static_cast<int>(negative ? -number : number);
  return true;
}

// Null for any other codec type; setSendCodec turns that into -1.
std::unique_ptr<VideoEncoder> makeVideoEncoder(VideoCodecType type) {
  if (type == kVideoCodecH264) return std::make_unique<tolvanewebrtc::H264Encoder>();
  if (type == kVideoCodecVP8) return std::make_unique<Vp8Encoder>();
  return nullptr;
}

std::unique_ptr<VideoDecoder> makeVideoDecoder(VideoCodecType type) {
  if (type == kVideoCodecH264) return std::make_unique<tolvanewebrtc::H264Decoder>();
  if (type == kVideoCodecVP8) return std::make_unique<Vp8Decoder>();
  return nullptr;
}

}  // namespace

// Recognises a conference server's text answer carried behind an RTP header. The status follows
// the prefix directly, and the payload type is what stands between the last ':' before the first
// ']' and that ']'. "[result:0:97]" gives status 0 and payload type 97; "[result:0]" has no second
// colon and is refused. On failure `status` may already have been overwritten.
bool parseConferenceAnswer(const uint8_t* data, size_t length, int& status, int& payloadType) {
  // sizeof counts the closing zero of the literal, which is not on the wire: 9 - 1 = 8 characters
  // to compare.
  constexpr size_t prefixLength = sizeof kConferenceAnswerPrefix - 1;
  if (!data || length < kRtpHeaderBytes + prefixLength) return false;
  const char* at = reinterpret_cast<const char*>(data) + kRtpHeaderBytes;
  const char* end = reinterpret_cast<const char*>(data) + length;
  if (std::memcmp(at, kConferenceAnswerPrefix, prefixLength) != 0) return false;
  at += prefixLength;
  if (!readConferenceNumber(at, end, status)) return false;
  // The bytes are not zero-terminated, so the search is bounded by `end`.
  const char* close = static_cast<const char*>(std::memchr(at, ']', static_cast<size_t>(end - at)));
  if (!close) return false;
  // Walks back from the bracket until the character before `colon` is a ':', so it ends on the
  // first character after the last colon, or on `at` when there is none.
  const char* colon = close;
  while (colon > at && *(colon - 1) != ':') --colon;
  if (colon == at) return false;
  const char* number = colon;
  // The digits must reach right up to the bracket: "[result:0:97x]" is refused because reading
  // stops at the x.
  return readConferenceNumber(number, close, payloadType) && number == close;
}

// The SSRC, first sequence number and time stamp offset start at random values, as RTP asks; the
// cast keeps the low 16 bits for the sequence number.
VideoChannel::VideoChannel(int id, std::string bindAddress, PacketImpairment impairment,
                           MediaClock clock)
    : id_(id),
      bindAddress_(std::move(bindAddress)),
      impairment_(std::move(impairment)),
      clock_(std::move(clock)),
      ssrc_(randomRtpValue()),
      sequence_(static_cast<uint16_t>(randomRtpValue())),
      timestampOffset_(randomRtpValue()) {}

VideoChannel::~VideoChannel() = default;

int VideoChannel::setLocalReceiver(int rtpPort, int rtcpPort) {
  std::lock_guard guard(socketLock_);
  return socket_.bind(bindAddress_, rtpPort, rtcpPort);
}

int VideoChannel::setSendDestination(const std::string& address, int rtpPort, int rtcpPort) {
  std::lock_guard guard(socketLock_);
  return socket_.setDestination(address, rtpPort, rtcpPort);
}

// `sent` is the byte count on success and 0 on failure, never negative; the return value alone
// tells a failure.
int VideoChannel::sendUdpPacket(const void* data, unsigned int length, int& sent, bool rtcpSocket,
                                int port, const std::string& address) {
  std::lock_guard guard(socketLock_);
  sent = socket_.sendRaw(rtcpSocket, static_cast<const uint8_t*>(data), length, port, address);
  if (sent < 0) {
    sent = 0;
    return -1;
  }
  return 0;
}

// Refuses to start before setLocalReceiver has bound the socket. The inner scope releases
// socketLock_ before receiveLock_ is taken: elsewhere the socket lock is taken inside the receive
// lock, and the opposite nesting could deadlock.
int VideoChannel::setReceiving(bool on) {
  {
    std::lock_guard guard(socketLock_);
    if (on && !socket_.bound()) return -1;
  }
  std::lock_guard guard(receiveLock_);
  receiving_ = on;
  return 0;
}

// Starting needs a destination and a send codec, so both must be set first; stopping needs
// neither. As in setReceiving, the socket lock is let go before the other lock is taken.
int VideoChannel::setSending(bool on) {
  {
    std::lock_guard guard(socketLock_);
    if (on && !socket_.hasDestination()) return -1;
  }
  std::lock_guard guard(sendLock_);
  if (on && !encoder_) return -1;
  sending_ = on;
  // A peer that joins now has no earlier picture to build on, so the stream opens with a key
  // frame.
  if (on) keyFrameWanted_ = true;
  return 0;
}

// The new encoder is made and initialised before the lock is taken, so a failure leaves the
// current one in use and encodeFrame is not held up meanwhile.
int VideoChannel::setSendCodec(const VideoCodec& codec) {
  auto encoder = makeVideoEncoder(codec.codecType);
  if (!encoder || encoder->InitEncode(&codec, 1, kH264MaxRtpPayload) != kVideoCodecOk) return -1;
  encoder->RegisterEncodeCompleteCallback(this);
  std::lock_guard guard(sendLock_);
  encoder_ = std::move(encoder);
  sendCodec_ = codec;
  // The new encoder shares no reference pictures with the old one, so the peer needs a key frame
  // to go on.
  keyFrameWanted_ = true;
  return 0;
}

int VideoChannel::getSendCodec(VideoCodec& codec) {
  std::lock_guard guard(sendLock_);
  if (!encoder_) return -1;
  codec = sendCodec_;
  return 0;
}

// Codecs are kept by payload type, so several can be registered at once; setting the same type
// again replaces its decoder. A failed initialisation changes nothing.
int VideoChannel::setReceiveCodec(const VideoCodec& codec) {
  auto decoder = makeVideoDecoder(codec.codecType);
  if (!decoder || decoder->InitDecode(&codec, 1) != kVideoCodecOk) return -1;
  decoder->RegisterDecodeCompleteCallback(this);
  std::lock_guard guard(receiveLock_);
  receiveCodecs_[codec.plType] = codec;
  decoders_[codec.plType] = std::move(decoder);
  return 0;
}

void VideoChannel::setNackStatus(bool on) {
  nack_ = on;
  // history_ belongs to the send side: sendPayload stores into it and handleRtcp searches it, both
  // under this lock.
  std::lock_guard guard(sendLock_);
  history_.setCapacity(on ? RtpPacketHistory::kPacketsWithNack
                          : RtpPacketHistory::kPacketsWithoutNack);
}

void VideoChannel::setRtcpStatus(RTCPMethod method) {
  std::lock_guard guard(receiveLock_);
  rtcp_ = method;
}

void VideoChannel::setNetworkType(bool wifi) {
  std::lock_guard guard(trafficLock_);
  wifi_ = wifi;
}

void VideoChannel::setConferenceCallback(VideoConferenceCallback callback) {
  std::lock_guard guard(receiveLock_);
  conferenceCallback_ = callback;
}

// The texts are checked for null before they are copied into strings. Once set, the flag makes
// sendPli return without asking for a key frame.
int VideoChannel::setConferenceFlag(const char* clientId, const char* memberId,
                                    const char* conferenceId, const char* password, int port,
                                    const char* serverAddress) {
  if (!clientId || !memberId || !conferenceId || !password || !serverAddress || port <= 0)
    return -1;
  std::lock_guard guard(receiveLock_);
  conferenceTexts_ = {clientId, memberId, conferenceId, password, serverAddress};
  conferencePort_ = port;
  conference_ = true;  // the conference server sends no key frame on request
  return 0;
}

bool VideoChannel::conferenceFlagSet() const {
  std::lock_guard guard(receiveLock_);
  return conference_;
}

// Rendering stays off until startRender. The remembered size goes back to 0 x 0 so that the next
// decoded picture counts as a size change and the new sink's owner is told its size.
void VideoChannel::setRenderer(std::shared_ptr<VideoRenderSink> sink,
                               VideoSizeCallback sizeCallback) {
  std::lock_guard guard(receiveLock_);
  renderer_ = std::move(sink);
  sizeCallback_ = sizeCallback;
  rendering_ = false;
  renderedWidth_ = renderedHeight_ = 0;
}

int VideoChannel::startRender() {
  std::lock_guard guard(receiveLock_);
  if (!renderer_) return -1;
  rendering_ = true;
  return 0;
}

int VideoChannel::stopRender() {
  std::lock_guard guard(receiveLock_);
  if (!renderer_) return -1;
  rendering_ = false;
  return 0;
}

bool VideoChannel::hasRenderer() const {
  std::lock_guard guard(receiveLock_);
  return renderer_ != nullptr;
}

// Empty until the socket is bound, then the RTP socket followed by the RTCP one.
std::vector<int> VideoChannel::receiveSockets() const {
  std::lock_guard guard(socketLock_);
  if (!socket_.bound()) return {};
  return {socket_.rtpSocket(), socket_.rtcpSocket()};
}

VideoTraffic VideoChannel::traffic() const {
  std::lock_guard guard(trafficLock_);
  return traffic_;
}

// The two halves are read under separate locks, so they can belong to slightly different moments.
void VideoChannel::rtpStatistics(unsigned int& bytesSent, unsigned int& packetsSent,
                                 unsigned int& bytesReceived,
                                 unsigned int& packetsReceived) const {
  {
    std::lock_guard guard(sendLock_);
    bytesSent = bytesSent_;
    packetsSent = packetsSent_;
  }
  std::lock_guard guard(receiveLock_);
  bytesReceived = bytesReceived_;
  packetsReceived = packetsReceived_;
}

// ---- send side ----

void VideoChannel::encodeFrame(const I420Frame& frame) {
  std::lock_guard guard(sendLock_);
  if (!sending_ || !encoder_) return;
  VideoFrameType type = kDeltaFrame;
  // Reads and clears the request in one step, so one that arrives during encoding is kept for the
  // next frame. It comes after the check above so that a frame refused there does not use the
  // request up.
  if (keyFrameWanted_.exchange(false)) type = kKeyFrame;
  encoder_->Encode(frame, nullptr, &type);
}

// The encoder's callback, reached through encodeFrame's Encode call with sendLock_ held. It
// therefore takes no send lock itself, and neither does sendPayload, although both use send state.
int VideoChannel::Encoded(const EncodedImage& image, const CodecSpecificInfo* info,
                          const RTPFragmentationHeader*) {
  if (!info || !image.buffer) return -1;
  // One value for the whole frame: every packet of a picture carries the same time stamp. The sum
  // wraps modulo 2^32, as RTP time stamps do.
  const uint32_t timestamp = image.timeStamp + timestampOffset_;
  if (info->codecType == kVideoCodecH264) {
    // The encoder has cut the payloads already.
    sendPayload(image.buffer, image.length, info->H264.marker, timestamp);
  } else {
    packetizeVp8(image.buffer, image.length, info->VP8.pictureId,
                 [&](const uint8_t* payload, size_t length, bool marker) {
                   sendPayload(payload, length, marker, timestamp);
                 });
  }
  return 0;
}

void VideoChannel::sendPayload(const uint8_t* payload, size_t length, bool marker,
                               uint32_t timestamp) {
  // The number is used up even if the packet is then dropped or fails to send, so the peer sees a
  // gap. After 65535 it wraps to 0.
  const uint16_t sequence = sequence_++;
  auto packet = buildRtpPacket(sendCodec_.plType, marker, sequence, timestamp, ssrc_, payload,
                               length);
  // A packet dropped here is still counted and stored below as if sent, so a NACK from the peer
  // can fetch it from the history.
  const bool dropped = impairment_ && impairment_(sendCodec_.plType, sequence);
  if (!dropped) {
    std::lock_guard guard(socketLock_);
    if (socket_.sendRtp(packet) < 0) return;
  }
  // Payload bytes only, without the RTP header, which is what the sender report's octet count
  // means.
  bytesSent_ += static_cast<uint32_t>(length);
  ++packetsSent_;
  sentAny_ = true;
  // sendReports extrapolates from this pair, so the time stamp and the moment it was sent must be
  // updated together.
  lastTimestamp_ = timestamp;
  lastSentAt_ = foundation::clock().now();
  {
    std::lock_guard guard(trafficLock_);
    (wifi_ ? traffic_.sendWifi : traffic_.sendMobile) +=
        static_cast<int64_t>(length) + kVideoPacketOverhead;
  }
  // Comes last because it moves the packet away. A packet the socket refused has already returned
  // above and is not stored.
  history_.store(sequence, std::move(packet));
}

// Takes feedback and reports from the same datagram, since a compound packet may hold both. The
// receive lock is released before the send lock is taken for the resends, so the two are not
// nested.
void VideoChannel::handleRtcp(const std::vector<uint8_t>& datagram, double now) {
  const RtcpFeedback feedback = parseRtcpFeedback(datagram.data(), datagram.size());
  if (feedback.pli) {
    keyFrameWanted_ = true;  // before the count: whoever sees the request counted sees it in force
    ++keyRequests_;
  }
  const RtcpReports reports = parseRtcpReports(datagram.data(), datagram.size());
  if (reports.senderReport || !reports.blocks.empty()) {
    std::lock_guard guard(receiveLock_);
    if (reports.senderReport) {
      remoteSenderReport_ = true;
      // Keeps the middle 32 bits of the NTP time, the form our next report block echoes so that
      // the peer can compute its round trip.
      remoteSenderNtp_ = ntpMiddle(reports.ntpTime);
      remoteSenderAt_ = now;
    }
    for (const RtcpReportBlock& block : reports.blocks) {
      // Blocks on other senders' streams say nothing about ours.
      if (block.ssrc != ssrc_) continue;
      peerReport_.received = true;
      peerReport_.fractionLost = block.fractionLost;
      peerReport_.cumulativeLost = block.cumulativeLost;
      peerReport_.extendedMax = block.extendedMax;
      peerReport_.jitter = block.jitter;
      const int roundTrip = mediaengine::roundTripMs(block, ntpTimeOf(now));
      // A negative result means no round trip could be had from this block, so the last known one
      // stays.
      if (roundTrip >= 0) roundTripMs_ = roundTrip;
    }
  }
  // A packet the peer asks for again is resent while the history still holds it.
  if (feedback.nacked.empty()) return;
  {
    std::lock_guard guard(sendLock_);
    for (const uint16_t sequence : feedback.nacked) {
      // Points into the history, so sendLock_ must stay held until the packet is sent; a store
      // meanwhile could replace it.
      const std::vector<uint8_t>* packet = history_.find(sequence);
      if (!packet) continue;
      std::lock_guard socketGuard(socketLock_);
      if (socket_.sendRtp(*packet) > 0) ++retransmitted_;
    }
  }
  ++nacksReceived_;  // once answered: whoever sees it counted sees the resends sent
}

PeerReport VideoChannel::peerReport() const {
  std::lock_guard guard(receiveLock_);
  return peerReport_;
}

int VideoChannel::roundTripMs() const {
  std::lock_guard guard(receiveLock_);
  return roundTripMs_;
}

// Sends a sender report, a receiver report or both in one, at most once per kReportSeconds. `now`
// must be on the same clock as foundation::clock(), since lastSentAt_ is subtracted from it.
void VideoChannel::sendReports(double now) {
  RtcpSenderInfo sender;
  bool sending = false;
  {
    std::lock_guard guard(sendLock_);
    if (sending_ && sentAny_) {
      sending = true;
      // The NTP time and the RTP time stamp must name the same instant. If the newest packet left
      // 0.1 s ago, 0.1 * 90000 = 9000 ticks are added to its time stamp.
      sender.ntpTime = ntpTimeOf(now);
      // The stream's time stamp of this moment, from the newest packet's.
      sender.rtpTimestamp =
          lastTimestamp_ + static_cast<uint32_t>(std::lround((now - lastSentAt_) * 90000.0));
      sender.packets = packetsSent_;
      sender.octets = bytesSent_;
    }
  }
  std::vector<uint8_t> report;
  {
    std::lock_guard guard(receiveLock_);
    // A negative lastReport_ means none was sent yet, so the first goes out at once. This check
    // stands before takeFractionLost so that a skipped round does not take the interval's loss
    // figure.
    if (rtcp_ == kRtcpNone || (lastReport_ >= 0 && now - lastReport_ < kReportSeconds)) return;
    RtcpReportBlock block;
    const bool reporting = receiving_ && receiveStats_.started();
    if (reporting) {
      block.ssrc = remoteSsrc_;
      // The field has 8 bits: without the cap a fraction of 256 would be cast to 0 and read as no
      // loss.
      block.fractionLost = static_cast<uint8_t>(std::min<uint16_t>(receiveStats_.takeFractionLost(), 255));
      block.cumulativeLost = static_cast<int32_t>(receiveStats_.cumulativeLost());
      block.extendedMax = receiveStats_.extendedMax();
      block.jitter = receiveStats_.jitter();
      if (remoteSenderReport_) {
        block.lastSenderReport = remoteSenderNtp_;
        // Counted in units of 1/65536 s: a sender report that came 0.5 s ago gives 32768.
        block.delaySinceLastSender =
            static_cast<uint32_t>(std::lround((now - remoteSenderAt_) * 65536.0));
      }
    }
    // With nothing to report lastReport_ stays as it was, so the first report goes out as soon as
    // there is something to tell.
    if (!sending && !reporting) return;
    lastReport_ = now;
    report = buildRtcpReport(ssrc_, sending ? &sender : nullptr, reporting ? &block : nullptr,
                             "video-" + std::to_string(ssrc_));
  }
  std::lock_guard guard(socketLock_);
  if (socket_.sendRtcp(report.data(), report.size()) > 0) ++reportsSent_;
}

// ---- receive side ----

void VideoChannel::bookReceived(size_t bytes, double now) {
  // Adds the fixed overhead to the payload: 1000 bytes count as 1042, under Wi-Fi or mobile as
  // last set by setNetworkType.
  std::lock_guard guard(trafficLock_);
  (wifi_ ? traffic_.receiveWifi : traffic_.receiveMobile) +=
      static_cast<int64_t>(bytes) + kVideoPacketOverhead;
  // 0 stands for not started, so only the first packet sets the start, in whole seconds.
  if (traffic_.start == 0) traffic_.start = static_cast<int64_t>(now);
}

// Reads both sockets until they have nothing more. The socket lock is held only for each read, not
// while a datagram is handled, because handling takes the send or receive lock first and may then
// send.
void VideoChannel::receiveWaiting(double now, VideoChannelEvents& events) {
  std::vector<uint8_t> datagram;
  for (;;) {
    int got;
    timespec received{};
    {
      std::lock_guard guard(socketLock_);
      got = socket_.receive(false, datagram, &received);
    }
    if (got < 0) break;
    // The arrival comes from the datagram's own receive time, not from `now`, so time spent
    // waiting in the socket does not count as jitter or delay.
    handleRtp(datagram, clock_.read().arrival(received), now, events);
  }
  for (;;) {
    int got;
    {
      std::lock_guard guard(socketLock_);
      got = socket_.receive(true, datagram);
    }
    if (got < 0) break;
    handleRtcp(datagram, now);
  }
  // Size changes and their callback are handed to the caller through `events`; nothing is called
  // back from here under the lock.
  std::lock_guard guard(receiveLock_);
  events.sizeCallback = sizeCallback_;
  events.sizes.insert(events.sizes.end(), pendingSizes_.begin(), pendingSizes_.end());
  pendingSizes_.clear();
}

// Tells whether this sequence number was asked for with a NACK, not whether the packet is a
// resend: the late original answers true as well. `arrival` is compared with times set by
// sendNacks, so both must be on one clock.
bool VideoChannel::noteRequested(uint16_t sequence, double arrival) {
  const auto request = nacked_.find(sequence);
  if (request == nacked_.end()) return false;
  Request& asked = request->second;
  if (arrival - asked.last > kForgetRequestSeconds) {  // a number of an earlier round
    nacked_.erase(request);
    return false;
  }
  // The entry outlives the first copy so that a second can be recognised. With a single request,
  // two copies prove reordering: a gap opened at 10.00 whose second copy comes at 10.12 is
  // reported as 0.12 s. After two or three requests both could be resends, so nothing is
  // concluded.
  if (!asked.copyCame) {
    asked.copyCame = true;
    return true;
  }
  // Asked for once and seen twice: one copy was the original, only reordered, and it came by
  // the time the second did.
  if (asked.count == 1) assembler_.reordered(arrival - asked.gapOpened, arrival);
  nacked_.erase(request);
  return true;
}

// Sorts one datagram: conference answers first, even while not receiving, then RTP of a registered
// payload type. Accepted packets are counted, described to the assembler and followed by an
// attempt to pop finished frames.
void VideoChannel::handleRtp(const std::vector<uint8_t>& datagram, double arrival, double now,
                             VideoChannelEvents& events) {
  std::lock_guard guard(receiveLock_);
  int status = 0, payloadType = 0;
  if (parseConferenceAnswer(datagram.data(), datagram.size(), status, payloadType)) {
    events.conferenceCallback = conferenceCallback_;
    events.conferenceAnswers.emplace_back(status, payloadType);
    return;
  }
  if (!receiving_) return;
  RtpPacket packet;
  if (!parseRtpPacket(datagram.data(), datagram.size(), packet)) return;
  const auto codec = receiveCodecs_.find(packet.payloadType);
  if (codec == receiveCodecs_.end() || packet.payload.empty()) return;
  bytesReceived_ += static_cast<uint32_t>(packet.payload.size());
  ++packetsReceived_;
  // Counting comes before the VP8 descriptor is parsed, so a packet with a bad descriptor still
  // counts as received and is not reported as lost.
  receiveStats_.count(packet.sequence, packet.timestamp, arrival);
  bookReceived(packet.payload.size(), now);
  remoteSsrc_ = packet.ssrc;
  framePayloadType_ = packet.payloadType;
  AssembledPacket assembled;
  assembled.timestamp = packet.timestamp;
  assembled.marker = packet.marker;
  assembled.arrival = arrival;
  assembled.requested = noteRequested(packet.sequence, arrival);
  const uint8_t* payload = packet.payload.data();
  const size_t length = packet.payload.size();
  if (codec->second.codecType == kVideoCodecH264) {
    // The assembler does not look into payloads itself; these flags tell it where a picture begins
    // and where decoding can start afresh.
    assembled.frameStart = h264PayloadStartsPicture(payload, length);
    assembled.keyStart = h264PayloadStartsKeyFrame(payload, length);
    assembled.keyCandidate = h264PayloadMayStartKeyFrame(payload, length);
  } else {
    Vp8PayloadInfo info;
    if (!parseVp8Descriptor(payload, length, info)) return;
    assembled.frameStart = info.startOfFrame;
    assembled.keyStart = info.keyFrame;
  }
  assembled.payload = std::move(packet.payload);
  assembler_.insert(packet.sequence, std::move(assembled));
  drainFrames(arrival);
}

// Decodes every frame the assembler lets go, in its order. The caller holds receiveLock_, which
// also covers Decoded and the renderer called from it.
void VideoChannel::drainFrames(double now) {
  AssembledFrame frame;
  while (assembler_.pop(frame, now)) {
    const auto decoder = decoders_.find(framePayloadType_);
    const auto codec = receiveCodecs_.find(framePayloadType_);
    if (decoder == decoders_.end() || codec == receiveCodecs_.end()) continue;
    std::vector<uint8_t> stream;
    if (codec->second.codecType == kVideoCodecH264) {
      // Each frame starts with an empty parser, so a fragment left unfinished by the frame before
      // cannot run into this one.
      h264Parser_.reset();
      for (const auto& payload : frame.payloads) {
        H264Unit unit;
        if (h264Parser_.parse(payload.data(), payload.size(), unit))
          stream.insert(stream.end(), unit.bytes.begin(), unit.bytes.end());
      }
    } else {
      for (const auto& payload : frame.payloads) {
        Vp8PayloadInfo info;
        if (parseVp8Descriptor(payload.data(), payload.size(), info))
          stream.insert(stream.end(), payload.begin() + static_cast<long>(info.headerBytes),
                        payload.end());
      }
    }
    if (stream.empty()) continue;
    EncodedImage image;
    // Only points into `stream`, which therefore has to live until Decode returns.
    image.buffer = stream.data();
    image.length = stream.size();
    image.size = stream.size();
    image.timeStamp = frame.timestamp;
    image.frameType = frame.key ? kKeyFrame : kDeltaFrame;
    image.completeFrame = true;
    if (decoder->second->Decode(image, false, nullptr, nullptr, 0) < 0) {
      // Later delta frames build on the picture that failed, so they are passed over until a key
      // frame, which is asked for at once.
      assembler_.skipToKeyFrame();
      sendPli(now);
    }
  }
}

int VideoChannel::Decoded(I420Frame& picture) {
  // Runs under the receive lock, from drainFrames.
  if (picture.width != renderedWidth_ || picture.height != renderedHeight_) {
    renderedWidth_ = picture.width;
    renderedHeight_ = picture.height;
    // Queued for receiveWaiting to hand out, since the receive lock is held here.
    if (renderer_) pendingSizes_.emplace_back(picture.width, picture.height);
  }
  if (renderer_ && rendering_) renderer_->renderFrame(picture);
  return 0;
}

// The caller holds receiveLock_, which guards lastPli_ and remoteSsrc_. Requests closer together
// than kPliSpacingSeconds are dropped, so callers may ask as often as they like; a negative
// lastPli_ means none was sent yet.
void VideoChannel::sendPli(double now) {
  if (conference_) return;  // the conference server answers no key-frame request
  if (lastPli_ >= 0 && now - lastPli_ < kPliSpacingSeconds) return;
  lastPli_ = now;
  const auto pli = buildRtcpPli(ssrc_, remoteSsrc_);
  std::lock_guard guard(socketLock_);
  if (socket_.sendRtcp(pli.data(), pli.size()) > 0) ++plisSent_;
}

// Asks for the lost packets that are due, all in one NACK. A packet first asked for at 0.00 s is
// due again from 0.10 s and from 0.20 s, then no more, as kMaxNacksPerPacket is 3. The caller
// holds receiveLock_.
void VideoChannel::sendNacks(double now, const std::vector<uint16_t>& lost) {
  std::vector<uint16_t> wanted;
  for (const uint16_t sequence : lost) {
    Request& request = nacked_[sequence];
    if (request.count >= kMaxNacksPerPacket ||
        (request.count > 0 && now - request.last < kNackRepeatSeconds))
      continue;
    // Noted at the first request only; noteRequested later measures from it how late a reordered
    // packet came.
    if (request.count == 0) request.gapOpened = assembler_.gapOpenedAt(sequence, now);
    request.last = now;
    ++request.count;
    wanted.push_back(sequence);
  }
  while (nacked_.size() > 4 * kMaxNacksPerRound) nacked_.erase(nacked_.begin());
  if (wanted.empty()) return;
  const auto nack = buildRtcpNack(ssrc_, remoteSsrc_, wanted.data(), wanted.size());
  std::lock_guard guard(socketLock_);
  if (socket_.sendRtcp(nack.data(), nack.size()) > 0) ++nacksSent_;
}

void VideoChannel::checkTimers(double now) {
  {
    std::lock_guard guard(receiveLock_);
    runTimers(now);
  }
  timersCheckedAt_ = now;
}

// Decides between waiting, asking for packets and giving up. A frame in progress with losses is
// repaired by NACKs for up to kRepairWaitSeconds; with NACK off it is given up at once. With no
// frame in progress, a loss or a needed key frame leads straight to a PLI.
void VideoChannel::runTimers(double now) {
  if (!receiving_) {
    repairing_ = false;
    return;
  }
  drainFrames(now);  // packets that waited for a frame start out of order may go now
  // A packet merely out of order is not lost: it costs no NACK, no key frame and no picture.
  const std::vector<uint16_t> lost = assembler_.lost(kMaxNacksPerRound, now);
  if (lost.empty() && !assembler_.needsKeyFrame()) {
    repairing_ = false;
    return;
  }
  int64_t frame = 0;
  const bool inProgress = assembler_.frameInProgress(frame);
  if (inProgress && lost.empty()) return;  // a key frame is on its way, or packets out of order
  if (inProgress) {
    if (nack_) {
      // The frame waits for packets that may still come: ask for them, for a while.
      if (!repairing_ || repairFrame_ != frame) {
        repairing_ = true;
        repairFrame_ = frame;
        repairSince_ = now;
      }
      sendNacks(now, lost);
      if (now - repairSince_ < kRepairWaitSeconds) return;
    }
    // Not repaired in time, or nothing can repair it: the frame is given up.
    repairing_ = false;
    // Must come before the PLI: the broken frame is abandoned even when sendPli holds the request
    // back for its spacing or in a conference.
    assembler_.skipToKeyFrame();
  }
  sendPli(now);
}

}  // namespace mediaengine
