#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/engine/interface/engine_types.h"
#include "media/engine/rtp_video/frame_assembler.h"
#include "media/engine/rtp_video/h264_rtp.h"
#include "media/engine/rtp_video/rtp_packet_history.h"
#include "media/engine/rtp_video/rtp_reception_statistics.h"
#include "media/engine/rtp_video/video_rtp_socket.h"
#include "media/engine/transport/media_clock.h"
#include "media/engine/video_capture/video_devices.h"
#include "media/engine/video_coding/video_codec_interface.h"

namespace mediaengine {

// What a channel's network step leaves for the engine to call once no lock is held.
struct VideoChannelEvents {
  VideoSizeCallback sizeCallback = nullptr;
  std::vector<std::pair<int, int>> sizes;
  VideoConferenceCallback conferenceCallback = nullptr;
  std::vector<std::pair<int, int>> conferenceAnswers;  // status, payload type
};

struct VideoTraffic {
  int64_t start = 0;
  int64_t sendMobile = 0, receiveMobile = 0, sendWifi = 0, receiveWifi = 0;
};

// "[result:<status>,...:<payload type>]" after the 12 bytes where an RTP header would be: the
// conference server's answer to a member-video request. False for anything else, and for an
// answer cut short.
bool parseConferenceAnswer(const uint8_t* data, size_t length, int& status, int& payloadType);

// One video channel: its sockets, the send encoder with the packet history for NACK, the
// receive decoders by payload type, frame assembly with NACK and PLI, RTCP sender and receiver
// reports while RTCP is on, its renderer and the conference hooks. The capture thread calls
// encodeFrame; the engine's network thread calls receiveWaiting, checkTimers and sendReports.
// Receiving is timed on the media clock (arrivals, reordering wait, NACK and PLI timers); the
// reports on the process clock (their NTP times). A packet asked for again and then seen twice
// was only reordered: how late its first copy came teaches the reordering wait.
class VideoChannel final : public EncodedImageCallback, public DecodedImageCallback {
 public:
  static constexpr double kRepairWaitSeconds = 0.2;
  static constexpr double kPliSpacingSeconds = 0.3;
  static constexpr double kReportSeconds = 0.5;

  VideoChannel(int id, std::string bindAddress, PacketImpairment impairment,
               MediaClock clock = MediaClock());
  ~VideoChannel() override;

  int setLocalReceiver(int rtpPort, int rtcpPort);
  int setSendDestination(const std::string& address, int rtpPort, int rtcpPort);
  int sendUdpPacket(const void* data, unsigned int length, int& sent, bool rtcpSocket, int port,
                    const std::string& address);
  int setReceiving(bool on);
  int setSending(bool on);
  int setSendCodec(const VideoCodec& codec);
  int getSendCodec(VideoCodec& codec);
  int setReceiveCodec(const VideoCodec& codec);
  void setNackStatus(bool on);
  void setRtcpStatus(RTCPMethod method);
  void setNetworkType(bool wifi);
  void setConferenceCallback(VideoConferenceCallback callback);
  int setConferenceFlag(const char* clientId, const char* memberId, const char* conferenceId,
                        const char* password, int port, const char* serverAddress);
  void setRenderer(std::shared_ptr<VideoRenderSink> sink, VideoSizeCallback sizeCallback);
  int startRender();
  int stopRender();
  bool hasRenderer() const;

  // Capture thread.
  void encodeFrame(const I420Frame& frame);
  // Network thread; `now` on the process clock.
  void receiveWaiting(double now, VideoChannelEvents& events);
  // Network thread; `now` on the media clock.
  void checkTimers(double now);
  // A sender report (while sending) or a receiver report, every kReportSeconds while RTCP is on.
  void sendReports(double now);
  std::vector<int> receiveSockets() const;

  VideoTraffic traffic() const;
  // What the peer last reported of this channel's stream, and the round trip that report told.
  PeerReport peerReport() const;
  int roundTripMs() const;
  void rtpStatistics(unsigned int& bytesSent, unsigned int& packetsSent, unsigned int& bytesReceived,
                     unsigned int& packetsReceived) const;
  // What tests look at.
  int plisSent() const { return plisSent_; }
  int nacksSent() const { return nacksSent_; }
  int nacksReceived() const { return nacksReceived_; }
  int retransmitted() const { return retransmitted_; }
  int reportsSent() const { return reportsSent_; }
  int keyFramesRequested() const { return keyRequests_; }
  // The media clock time of the last checkTimers that finished.
  double timersCheckedAt() const { return timersCheckedAt_; }
  bool conferenceFlagSet() const;

  // EncodedImageCallback (under the send lock, from encodeFrame).
  int Encoded(const EncodedImage& image, const CodecSpecificInfo* info,
              const RTPFragmentationHeader* fragmentation) override;
  // DecodedImageCallback (under the receive lock, from the network thread).
  int Decoded(I420Frame& picture) override;

 private:
  void sendPayload(const uint8_t* payload, size_t length, bool marker, uint32_t timestamp);
  void handleRtp(const std::vector<uint8_t>& datagram, double arrival, double now,
                 VideoChannelEvents& events);
  // Whether this packet was asked for again; learns from its second copy.
  bool noteRequested(uint16_t sequence, double arrival);
  void handleRtcp(const std::vector<uint8_t>& datagram, double now);
  void drainFrames(double now);
  void runTimers(double now);
  void sendPli(double now);
  void sendNacks(double now, const std::vector<uint16_t>& lost);
  void bookReceived(size_t bytes, double now);

  const int id_;
  const std::string bindAddress_;
  const PacketImpairment impairment_;
  const MediaClock clock_;
  const uint32_t ssrc_;

  mutable std::mutex socketLock_;
  VideoRtpSocket socket_;

  mutable std::mutex sendLock_;
  bool sending_ = false;
  VideoCodec sendCodec_{};
  std::unique_ptr<VideoEncoder> encoder_;
  uint16_t sequence_ = 0;
  const uint32_t timestampOffset_;  // a random start for the stream's time stamps
  RtpPacketHistory history_;
  bool sentAny_ = false;
  uint32_t lastTimestamp_ = 0;  // of the newest packet sent, and when it went
  double lastSentAt_ = 0.0;
  std::atomic<bool> nack_{false};
  std::atomic<bool> keyFrameWanted_{false};
  uint32_t bytesSent_ = 0, packetsSent_ = 0;

  mutable std::mutex receiveLock_;
  bool receiving_ = false;
  bool wifi_ = false;
  RTCPMethod rtcp_ = kRtcpNone;
  std::map<int, VideoCodec> receiveCodecs_;  // by payload type
  std::map<int, std::unique_ptr<VideoDecoder>> decoders_;
  int framePayloadType_ = -1;
  FrameAssembler assembler_;
  H264RtpParser h264Parser_;
  bool repairing_ = false;  // NACKs went out for the frame beginning at repairFrame_
  int64_t repairFrame_ = 0;
  double repairSince_ = 0.0;
  double lastPli_ = -1.0;
  RtpReceptionStatistics receiveStats_{90000};
  bool remoteSenderReport_ = false;  // the peer's last SR: its NTP middle bits, when it came
  uint32_t remoteSenderNtp_ = 0;
  double remoteSenderAt_ = 0.0;
  PeerReport peerReport_;
  int roundTripMs_ = 0;
  double lastReport_ = -1.0;
  struct Request {
    double last = 0.0;  // when it was last asked for
    int count = 0;
    double gapOpened = 0.0;  // when its gap was first seen
    bool copyCame = false;
  };
  std::map<uint16_t, Request> nacked_;
  uint32_t remoteSsrc_ = 0;
  std::shared_ptr<VideoRenderSink> renderer_;
  VideoSizeCallback sizeCallback_ = nullptr;
  bool rendering_ = false;
  int renderedWidth_ = 0, renderedHeight_ = 0;
  std::vector<std::pair<int, int>> pendingSizes_;
  VideoConferenceCallback conferenceCallback_ = nullptr;
  bool conference_ = false;
  std::vector<std::string> conferenceTexts_;
  int conferencePort_ = 0;
  uint32_t bytesReceived_ = 0, packetsReceived_ = 0;
  mutable std::mutex trafficLock_;
  VideoTraffic traffic_;

  std::atomic<int> plisSent_{0}, nacksSent_{0}, nacksReceived_{0}, retransmitted_{0}, keyRequests_{0},
      reportsSent_{0};
  std::atomic<double> timersCheckedAt_{-1.0};
};

}  // namespace mediaengine
