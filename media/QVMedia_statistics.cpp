// Statistics of the media C API.

#include <algorithm>

#include "media/QVMedia_internal.h"
#include "platform/base/clock.h"

using namespace mediaengine;
using qvmedia::videoEngine;
using qvmedia::voiceEngine;

namespace {

// One channel's traffic as the engine books it: first-packet time and bytes per network kind.
struct ChannelTraffic {
  // 0 stands for no start time, which SecondsSince turns into a duration of 0.
  int64_t start = 0;
  int64_t sendMobile = 0;
  int64_t receiveMobile = 0;
  int64_t sendWifi = 0;
  int64_t receiveWifi = 0;
};

// Without the test a start of 0 would give the whole clock value as the duration. A start of 1000
// at time 1060 gives 60.
int64_t SecondsSince(int64_t start, int64_t now) { return start != 0 ? now - start : 0; }

}  // namespace

// The two branches fail differently: voice copies into statistics only after a successful read,
// while video hands its fields straight to the engine, so after an error they may be partly new.
// Both leave it untouched when the engine or the interface is missing.
int QVMedia_get_media_statistics(int channel, bool isVideo, QVMediaStatistics& statistics) {
  QVMedia_trace("[QVMEDIA INFO] %s begins..., video %s", __func__, isVideo ? "true" : "false");
  if (channel == -1) {
    QVMedia_trace("[QVMEDIA WARNNING] wrong channenl id, %s", __func__);
    return -1;
  }
  if (isVideo) {
    if (!videoEngine()) return QVMEDIA_NO_ENGINE;
    auto rtp = qvmedia::obtainQuietly<ViERTP_RTCP>(videoEngine());
    if (!rtp) return QVMEDIA_NO_INTERFACE;
    unsigned short fractionLost = 0;
    const int reported = rtp->GetSentRTCPStatistics(channel, fractionLost, statistics.cumulativeLost,
                                                    statistics.extendedMax,
                                                    statistics.jitterSamples, statistics.rttMs);
    statistics.fractionLost = fractionLost;
    // Runs even when the report above failed, so the traffic counters can still be filled;
    // firstFailure then returns the earlier error.
    const int counted = rtp->GetRTPStatistics(channel, statistics.bytesSent, statistics.packetsSent,
                                              statistics.bytesReceived, statistics.packetsReceived);
    return qvmedia::firstFailure(reported, counted);
  }
  if (!voiceEngine()) return QVMEDIA_NO_ENGINE;
  auto rtp = qvmedia::obtainQuietly<VoERTP_RTCP>(voiceEngine());
  if (!rtp) return QVMEDIA_NO_INTERFACE;
  CallStatistics call;
  const int read = rtp->GetRTCPStatistics(channel, call);
  if (read != 0) return read;
  statistics.fractionLost = call.fractionLost;
  statistics.cumulativeLost = call.cumulativeLost;
  statistics.extendedMax = call.extendedMax;
  statistics.jitterSamples = call.jitterSamples;
  statistics.rttMs = call.rttMs;
  statistics.bytesSent = call.bytesSent;
  statistics.packetsSent = call.packetsSent;
  statistics.bytesReceived = call.bytesReceived;
  statistics.packetsReceived = call.packetsReceived;
  return 0;
}

// Both engines must exist even when one channel is negative, since each engine test stands before
// its channel test. The outputs are written only at the end, so an early return leaves all five
// unchanged.
int QVMedia_get_network_statistic(int audioChannel, int videoChannel, int64_t& duration,
                                  int64_t& sendMobile, int64_t& receiveMobile, int64_t& sendWifi,
                                  int64_t& receiveWifi) {
  qvmedia::traceBegin(__func__);
  ChannelTraffic audio;
  ChannelTraffic video;
  if (!voiceEngine()) return QVMEDIA_NO_ENGINE;
  // A negative channel is skipped and its zeros take part in the sums, which allows a call with
  // audio or video alone.
  if (audioChannel >= 0) {
    auto network = qvmedia::obtain<VoENetwork>(voiceEngine(), "VoENetwork", __func__);
    if (!network) return QVMEDIA_NO_INTERFACE;
    const int read = network->getNetworkStatistic(audioChannel, audio.start, audio.sendMobile,
                                                  audio.receiveMobile, audio.sendWifi,
                                                  audio.receiveWifi);
    if (read != 0) return read;
  }
  if (!videoEngine()) return QVMEDIA_NO_ENGINE;
  if (videoChannel >= 0) {
    auto network = qvmedia::obtain<ViENetwork>(videoEngine(), "ViENetwork", __func__);
    if (!network) return QVMEDIA_NO_INTERFACE;
    const int read = network->getNetworkStatistic(videoChannel, video.start, video.sendMobile,
                                                  video.receiveMobile, video.sendWifi,
                                                  video.receiveWifi);
    if (read != 0) return read;
  }
  const auto now = static_cast<int64_t>(foundation::clock().now());
  // The two streams overlap in time, so the longer one counts, not the sum: starts of 100 and 130
  // at time 160 give 60 and 30, hence 60. Traffic, in contrast, adds up.
  duration = std::max(SecondsSince(audio.start, now), SecondsSince(video.start, now));
  sendMobile = audio.sendMobile + video.sendMobile;
  receiveMobile = audio.receiveMobile + video.receiveMobile;
  sendWifi = audio.sendWifi + video.sendWifi;
  receiveWifi = audio.receiveWifi + video.receiveWifi;
  return 0;
}
