/*
 * Turns application calls into work on video channels and cameras, and runs the thread that drives
 * receiving. Channel methods look up a shared pointer by id, act on the channel and translate its
 * failure into an engine error code. Captured frames take another path: a camera pushes each one
 * into its Capture, which encodes it for the connected channels and then draws the preview. Init
 * has to come before CreateChannel, because it starts networkLoop, which reads sockets, runs
 * timers and reports, and delivers callbacks. Objects are copied out of the books under lock_ and
 * used after it is released, so slow device, codec or callback work doesn't hold up other callers.
 */
#include "media/engine/video/video_engine_impl.h"

#include <poll.h>

#include <algorithm>
#include <cstring>

#include "platform/base/clock.h"

namespace mediaengine {
namespace {

// Bounds both the poll and the idle wait in networkLoop, so channel timers get a turn about every
// 10 ms even when no packet arrives. It is also about how long stopThread may wait for a poll in
// progress.
constexpr int kVideoNetworkPollMs = 10;

// The codecs the engine offers, first choice first.
VideoCodec videoCodecEntry(int index) {
  // Index 0 gives VP8 on payload type 120 and any other index gives H264 on 96. The index isn't
  // checked here, so callers must keep it below kVideoCodecCount, as GetCodec does.
  VideoCodec codec;
  codec.codecType = index == 0 ? kVideoCodecVP8 : kVideoCodecH264;
  std::strcpy(codec.plName, index == 0 ? "VP8" : "H264");
  codec.plType = index == 0 ? 120 : 96;
  codec.width = 352;
  codec.height = 288;
  codec.startBitrate = 300;
  codec.minBitrate = 30;
  codec.maxBitrate = 1000;
  codec.maxFramerate = 15;
  codec.qpMax = 56;
  return codec;
}
// Must match the number of distinct entries videoCodecEntry can build; raising it alone would list
// H264 again.
constexpr int kVideoCodecCount = 2;

// Copies as much text as fits and ends it with a NUL. With "camera" and a length of 4, n is min(6,
// 3) = 3 and the caller gets "cam". A null buffer or zero length writes nothing, which also keeps
// length - 1 from wrapping around.
void copyVideoText(const std::string& text, char* out, unsigned int length) {
  if (!out || length == 0) return;
  const size_t n = std::min<size_t>(text.size(), length - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

}  // namespace

// The new engine is idle: no thread runs and CreateChannel refuses until Init has been called.
VideoEngine* createVideoEngine() { return new VideoEngineImpl; }

// The environment is copied once, here. Its bind address, impairment, camera source and renderer
// factory are then read from settings_ for the engine's whole life.
VideoEngineImpl::VideoEngineImpl() : settings_(environment()) {}

VideoEngineImpl::~VideoEngineImpl() {
  // Cameras stop first, so no new frames are asked of them while the network thread is being shut
  // down. The shared pointers are copied out so that stop runs without lock_, and they keep each
  // Capture alive while its device may still be using it as a sink.
  std::vector<std::shared_ptr<Capture>> captures;
  {
    std::lock_guard guard(lock_);
    for (auto& [id, entry] : captures_) captures.push_back(entry);
  }
  for (auto& entry : captures) entry->device->stop();
  stopThread();
}

int VideoEngineImpl::Release() { return releaseReference(); }

// Finds an allocated camera by id. The shared pointer keeps the entry usable after lock_ is
// released, even if ReleaseCaptureDevice drops it from the map meanwhile. On a miss lastError_ is
// already set, so callers just return -1.
std::shared_ptr<VideoEngineImpl::Capture> VideoEngineImpl::capture(int id) {
  std::lock_guard guard(lock_);
  const auto found = captures_.find(id);
  if (found == captures_.end()) {
    lastError_ = kViEErrorCaptureDeviceNotValid;
    return nullptr;
  }
  return found->second;
}

// ---- ViEBase ----

int VideoEngineImpl::Init() {
  // A repeated Init succeeds without starting a second thread; assigning over a joinable
  // std::thread would terminate the process.
  if (initialized_) return 0;
  {
    // running_ has to be true before the thread starts, since networkLoop checks it first and
    // would return at once.
    std::lock_guard guard(runLock_);
    running_ = true;
  }
  networkThread_ = std::thread([this] { networkLoop(); });
  initialized_ = true;
  return 0;
}

// Ends the network thread and waits for it. This must not run on that thread itself, for instance
// from a size or conference callback, because a thread can't join itself.
void VideoEngineImpl::stopThread() {
  {
    // Changing running_ under runLock_ means the loop can't miss the signal between testing its
    // condition and going to sleep.
    std::lock_guard guard(runLock_);
    running_ = false;
  }
  runSignal_.notify_all();
  // The thread isn't joinable if Init never ran, so an engine that was never started passes
  // straight through.
  if (networkThread_.joinable()) networkThread_.join();
  initialized_ = false;
}

int VideoEngineImpl::SetVoiceEngine(VoiceEngine* voiceEngine) {
  voiceEngine_ = voiceEngine;
  return 0;
}

int VideoEngineImpl::CreateChannel(int& id) {
  if (!initialized_) return fail(kViEErrorNotInitialized);
  // The channel gets the same media clock that networkLoop reads for checkTimers, so arrivals and
  // timers are measured on one scale. The caller's id is written only on success.
  const int added =
      addChannel(kMaxVideoChannels, settings_.bindAddress, settings_.impairment, clock_);
  if (added < 0) return fail(kViEErrorTooManyChannels);
  id = added;
  return 0;
}

int VideoEngineImpl::DeleteChannel(int id) {
  // Taking the channel out of the books first keeps later network passes from picking it up. A
  // pass already holding it can still finish, and the shared pointer keeps the object valid while
  // sending and receiving are turned off.
  const auto removed = removeChannel(id);
  if (!removed) return fail(kViEErrorChannelNotValid);
  removed->setSending(false);
  removed->setReceiving(false);
  return 0;
}

int VideoEngineImpl::StartReceive(int id) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setReceiving(true) == 0 ? 0 : fail(kViEErrorSocket);
}

int VideoEngineImpl::StopReceive(int id) {
  auto target = channel(id);
  return target ? target->setReceiving(false) : -1;
}

int VideoEngineImpl::StartSend(int id) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setSending(true) == 0 ? 0 : fail(kViEErrorSocket);
}

int VideoEngineImpl::StopSend(int id) {
  auto target = channel(id);
  return target ? target->setSending(false) : -1;
}

// ---- ViECapture ----

void VideoEngineImpl::Capture::onCapturedFrame(const I420Frame& frame) {
  // Called by the device with each captured frame. Encoding is done in this call, one channel
  // after another, and the preview is drawn last, so the time spent here grows with the number of
  // connected channels.
  std::vector<std::shared_ptr<VideoChannel>> targets;
  std::shared_ptr<VideoRenderSink> preview;
  {
    // Only the lists are read under the lock. Each weak pointer is turned into a shared one, which
    // keeps that channel alive through encodeFrame and skips channels that are already gone.
    std::lock_guard guard(lock_);
    for (auto& weak : channels_)
      if (auto channel = weak.lock()) targets.push_back(std::move(channel));
    if (previewStarted_) preview = preview_;
  }
  // lock_ is released by now, so connect, setPreview and startPreview don't have to wait for
  // encoding or drawing.
  for (auto& target : targets) target->encodeFrame(frame);
  if (preview) preview->renderFrame(frame);
}

void VideoEngineImpl::Capture::connect(std::shared_ptr<VideoChannel> channel) {
  std::lock_guard guard(lock_);
  // Stored as a weak pointer, so being connected to a camera doesn't keep a deleted channel alive.
  channels_.push_back(std::move(channel));
}

void VideoEngineImpl::Capture::setPreview(std::shared_ptr<VideoRenderSink> sink) {
  std::lock_guard guard(lock_);
  preview_ = std::move(sink);
  // A new sink stays dark until startPreview(true), even if the one before it was showing. A null
  // sink removes the preview, and startPreview then answers -1.
  previewStarted_ = false;
}

int VideoEngineImpl::Capture::startPreview(bool on) {
  std::lock_guard guard(lock_);
  if (!preview_) return -1;
  previewStarted_ = on;
  return 0;
}

std::vector<std::shared_ptr<VideoCaptureDevice>> VideoEngineImpl::devices() {
  // The environment is asked afresh on each call, so the list can change between calls. Without a
  // camera source the list is empty, and lookups by id fail as for an unknown device.
  return settings_.captureDevices ? settings_.captureDevices()
                                  : std::vector<std::shared_ptr<VideoCaptureDevice>>{};
}

std::shared_ptr<VideoCaptureDevice> VideoEngineImpl::device(const char* uniqueId) {
  if (!uniqueId) return nullptr;
  // Null entries are skipped here, while GetCaptureDevice reports them as invalid, so an index
  // keeps its place in the list.
  for (auto& candidate : devices())
    if (candidate && candidate->uniqueId() == uniqueId) return candidate;
  return nullptr;
}

int VideoEngineImpl::NumberOfCaptureDevices() { return static_cast<int>(devices().size()); }

int VideoEngineImpl::GetCaptureDevice(unsigned int index, char* name, unsigned int nameLength,
                                      char* uniqueId, unsigned int uniqueIdLength) {
  const auto list = devices();
  if (index >= list.size() || !list[index]) return fail(kViEErrorCaptureDeviceNotValid);
  copyVideoText(list[index]->name(), name, nameLength);
  copyVideoText(list[index]->uniqueId(), uniqueId, uniqueIdLength);
  return 0;
}

int VideoEngineImpl::NumberOfCapabilities(const char* uniqueId, unsigned int) {
  const auto found = device(uniqueId);
  return found ? static_cast<int>(found->capabilities().size()) : fail(kViEErrorCaptureDeviceNotValid);
}

int VideoEngineImpl::GetCaptureCapability(const char* uniqueId, unsigned int, unsigned int index,
                                          CaptureCapability& capability) {
  const auto found = device(uniqueId);
  if (!found) return fail(kViEErrorCaptureDeviceNotValid);
  const auto list = found->capabilities();
  if (index >= list.size()) return fail(kViEErrorInvalidArgument);
  capability = list[index];
  return 0;
}

int VideoEngineImpl::AllocateCaptureDevice(const char* uniqueId, unsigned int, int& captureId) {
  // The device lookup calls into the environment, so it is done before lock_ is taken.
  auto found = device(uniqueId);
  if (!found) return fail(kViEErrorCaptureDeviceNotValid);
  // The search and the insertion share one hold of the lock, so two callers asking for the same
  // camera can't both add an entry. Devices are compared by object, not by unique id, so the same
  // id comes back only when the environment hands out the same object again.
  std::lock_guard guard(lock_);
  for (auto& [id, entry] : captures_)
    if (entry->device == found) {  // already allocated: the same id again
      captureId = id;
      return 0;
    }
  captureId = nextCaptureId_++;
  captures_[captureId] = std::make_shared<Capture>(std::move(found));
  return 0;
}

int VideoEngineImpl::ConnectCaptureDevice(int captureId, int channelId) {
  // Both lookups run before either result is tested; nothing is connected unless both ids are
  // valid.
  auto entry = capture(captureId);
  auto target = channel(channelId);
  if (!entry || !target) return -1;
  entry->connect(std::move(target));
  return 0;
}

int VideoEngineImpl::StartCapture(int captureId, const CaptureCapability& capability) {
  auto entry = capture(captureId);
  if (!entry) return -1;
  // The device receives the entry as a raw pointer and delivers frames to it. The entry must
  // therefore outlive the capture, which is why the release path and the destructor hold it until
  // stop has returned.
  if (entry->device->start(capability, entry.get()) != 0) return fail(kViEErrorCaptureDeviceNotValid);
  entry->capturing = true;
  return 0;
}

int VideoEngineImpl::StopCapture(int captureId) {
  auto entry = capture(captureId);
  if (!entry) return -1;
  entry->device->stop();
  entry->capturing = false;
  return 0;
}

int VideoEngineImpl::ReleaseCaptureDevice(int captureId) {
  std::shared_ptr<Capture> entry;
  {
    std::lock_guard guard(lock_);
    const auto found = captures_.find(captureId);
    if (found == captures_.end()) return fail(kViEErrorCaptureDeviceNotValid);
    // Moving the pointer out before the erase keeps the Capture alive past the end of the lock.
    // The device is then stopped without lock_, and the entry is let go only when this method
    // returns.
    entry = std::move(found->second);
    captures_.erase(found);
  }
  entry->device->stop();
  return 0;
}

int VideoEngineImpl::SetLocalVideoWindow(int captureId, void* window) {
  auto entry = capture(captureId);
  if (!entry) return -1;
  // The device gets the first chance to show the window itself, and 0 means it has done so.
  // Otherwise the environment's renderer draws the preview. With a null window, or no renderer
  // factory, sink is null and any earlier preview is removed; that too counts as success.
  if (entry->device->setLocalVideoWindow(window) == 0) return 0;
  auto sink = window && settings_.renderer ? settings_.renderer(captureId, window) : nullptr;
  entry->setPreview(sink);
  // Unlike a preview added through AddRenderer, this one starts at once, without StartRender.
  if (sink) entry->startPreview(true);
  return 0;
}

int VideoEngineImpl::GetOrientation(const char* uniqueId, int& orientation) {
  if (!device(uniqueId)) return fail(kViEErrorCaptureDeviceNotValid);
  orientation = 0;
  return 0;
}

int VideoEngineImpl::SetRotateCapturedFrames(int captureId, int) {
  return capture(captureId) ? 0 : -1;
}

// ---- ViECodec ----

int VideoEngineImpl::NumberOfCodecs() { return kVideoCodecCount; }

int VideoEngineImpl::GetCodec(uint8_t listNumber, VideoCodec& codec) {
  // The list number is unsigned, so only the upper end needs a check: 0 and 1 are accepted, 2 and
  // above fail.
  if (listNumber >= kVideoCodecCount) return fail(kViEErrorCodecInvalid);
  codec = videoCodecEntry(listNumber);
  return 0;
}

int VideoEngineImpl::SetSendCodec(int id, const VideoCodec& codec) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setSendCodec(codec) == 0 ? 0 : fail(kViEErrorCodecInvalid);
}

int VideoEngineImpl::GetSendCodec(int id, VideoCodec& codec) {
  auto target = channel(id);
  if (!target) return -1;
  return target->getSendCodec(codec) == 0 ? 0 : fail(kViEErrorCodecInvalid);
}

int VideoEngineImpl::SetReceiveCodec(int id, const VideoCodec& codec) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setReceiveCodec(codec) == 0 ? 0 : fail(kViEErrorCodecInvalid);
}

// ---- ViENetwork ----

int VideoEngineImpl::SetLocalReceiver(int id, uint16_t rtpPort, uint16_t rtcpPort, const char*) {
  auto target = channel(id);
  if (!target) return -1;
  // Only the RTP port is checked for zero here; the RTCP port is handed to the channel as it is.
  if (rtpPort == 0) return fail(kViEErrorInvalidArgument);
  const int result = target->setLocalReceiver(rtpPort, rtcpPort);
  if (result == 0) runSignal_.notify_all();
  return result == 0 ? 0 : fail(kViEErrorSocket);
}

int VideoEngineImpl::SetSendDestination(int id, const char* ip, uint16_t rtpPort,
                                        uint16_t rtcpPort, uint16_t, uint16_t) {
  auto target = channel(id);
  if (!target) return -1;
  // The order matters: ip is tested for null before its first character is read. An empty address
  // is refused as well.
  if (!ip || !*ip || rtpPort == 0) return fail(kViEErrorInvalidArgument);
  return target->setSendDestination(ip, rtpPort, rtcpPort) == 0 ? 0 : fail(kViEErrorInvalidArgument);
}

int VideoEngineImpl::SendUDPPacket(int id, const void* data, unsigned int length,
                                   int& transmittedBytes, bool useRtcpSocket, uint16_t port,
                                   const char* ip) {
  // Cleared first, so the early returns below leave a count of zero rather than the caller's old
  // value.
  transmittedBytes = 0;
  auto target = channel(id);
  if (!target) return -1;
  if (!data || !ip || port == 0) return fail(kViEErrorInvalidArgument);
  return target->sendUdpPacket(data, length, transmittedBytes, useRtcpSocket, port, ip) == 0
             ? 0
             : fail(kViEErrorSocket);
}

int VideoEngineImpl::setNetworkType(int id, bool wifi) {
  auto target = channel(id);
  if (!target) return -1;
  target->setNetworkType(wifi);
  return 0;
}

int VideoEngineImpl::getNetworkStatistic(int id, int64_t& start, int64_t& sendMobile,
                                         int64_t& receiveMobile, int64_t& sendWifi,
                                         int64_t& receiveWifi) {
  auto target = channel(id);
  if (!target) return -1;
  // One copy is taken and all five values come from it, so they belong to the same moment.
  const VideoTraffic traffic = target->traffic();
  start = traffic.start;
  sendMobile = traffic.sendMobile;
  receiveMobile = traffic.receiveMobile;
  sendWifi = traffic.sendWifi;
  receiveWifi = traffic.receiveWifi;
  return 0;
}

int VideoEngineImpl::setVideoConfCb(int id, VideoConferenceCallback callback) {
  auto target = channel(id);
  if (!target) return -1;
  target->setConferenceCallback(callback);
  return 0;
}

int VideoEngineImpl::setVideoConferenceFlag(int id, const char* clientId, const char* memberId,
                                            const char* conferenceId, const char* password,
                                            int port, const char* serverAddress) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setConferenceFlag(clientId, memberId, conferenceId, password, port,
                                   serverAddress) == 0
             ? 0
             : fail(kViEErrorInvalidArgument);
}

// ---- ViERender ----

int VideoEngineImpl::AddRenderer(int renderId, void* window, unsigned int, VideoSizeCallback size,
                                 float, float, float, float) {
  // The sink is made before the id is looked up. If the id then matches neither a camera nor a
  // channel, the sink is dropped on return.
  auto sink = window && settings_.renderer ? settings_.renderer(renderId, window) : nullptr;
  if (!sink) return fail(kViEErrorRenderNotValid);
  // Render ids cover cameras and channels alike, with cameras tried first. A camera's preview has
  // no use for the size callback; only a channel stores it.
  if (auto entry = capture(renderId)) {
    entry->setPreview(std::move(sink));
    return 0;
  }
  auto target = channel(renderId);
  if (!target) return fail(kViEErrorRenderNotValid);
  target->setRenderer(std::move(sink), size);
  return 0;
}

int VideoEngineImpl::StartRender(int renderId) {
  // For a camera this fails when no preview sink has been set, because startPreview needs one.
  if (auto entry = capture(renderId)) return entry->startPreview(true) == 0 ? 0 : fail(kViEErrorRenderNotValid);
  auto target = channel(renderId);
  if (!target || target->startRender() != 0) return fail(kViEErrorRenderNotValid);
  return 0;
}

int VideoEngineImpl::StopRender(int renderId) {
  if (auto entry = capture(renderId)) return entry->startPreview(false) == 0 ? 0 : fail(kViEErrorRenderNotValid);
  auto target = channel(renderId);
  if (!target || target->stopRender() != 0) return fail(kViEErrorRenderNotValid);
  return 0;
}

int VideoEngineImpl::RemoveRenderer(int renderId) {
  if (auto entry = capture(renderId)) {
    entry->setPreview(nullptr);
    return 0;
  }
  auto target = channel(renderId);
  // A channel without a renderer is an error here, whereas removing the preview of a camera that
  // has none succeeds.
  if (!target || !target->hasRenderer()) return fail(kViEErrorRenderNotValid);
  target->setRenderer(nullptr, nullptr);
  return 0;
}

// ---- ViERTP_RTCP ----

int VideoEngineImpl::SetNACKStatus(int id, bool enable) {
  auto target = channel(id);
  if (!target) return -1;
  target->setNackStatus(enable);
  return 0;
}

int VideoEngineImpl::SetRTCPStatus(int id, RTCPMethod mode) {
  auto target = channel(id);
  if (!target) return -1;
  target->setRtcpStatus(mode);
  return 0;
}

int VideoEngineImpl::GetSentRTCPStatistics(int id, unsigned short& fractionLost,
                                           unsigned int& cumulativeLost, unsigned int& extendedMax,
                                           unsigned int& jitter, int& rttMs) {
  auto target = channel(id);
  if (!target) return -1;
  const PeerReport report = target->peerReport();
  fractionLost = report.fractionLost;
  // The peer's loss count is signed and can go below zero when duplicates arrive. Negative values
  // become 0; a plain cast would turn -3 into 4294967293.
  cumulativeLost = report.cumulativeLost > 0 ? static_cast<unsigned int>(report.cumulativeLost) : 0;
  extendedMax = report.extendedMax;
  jitter = report.jitter;
  rttMs = target->roundTripMs();
  return 0;
}

int VideoEngineImpl::GetRTPStatistics(int id, unsigned int& bytesSent, unsigned int& packetsSent,
                                      unsigned int& bytesReceived, unsigned int& packetsReceived) {
  auto target = channel(id);
  if (!target) return -1;
  target->rtpStatistics(bytesSent, packetsSent, bytesReceived, packetsReceived);
  return 0;
}

// ---- network thread ----

void VideoEngineImpl::networkLoop() {
  // Kept outside the loop so that its storage is reused from one pass to the next.
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard guard(runLock_);
      if (!running_) return;
    }
    std::vector<std::shared_ptr<VideoChannel>> active;
    {
      // The copied shared pointers keep each channel alive for the whole pass, so DeleteChannel
      // can run meanwhile and lock_ isn't held during decoding or callbacks.
      std::lock_guard guard(lock_);
      for (auto& [id, entry] : channels_) active.push_back(entry);
    }
    fds.clear();
    // The set is rebuilt on each pass, so sockets opened or closed since the last one are picked
    // up without any registration.
    for (auto& entry : active)
      for (const int fd : entry->receiveSockets()) fds.push_back({fd, POLLIN, 0});
    // With no socket to read, the pass ends here, before timers and reports. Waiting on the signal
    // instead of polling an empty set lets stopThread end the wait at once.
    if (fds.empty()) {
      std::unique_lock guard(runLock_);
      runSignal_.wait_for(guard, std::chrono::milliseconds(kVideoNetworkPollMs),
                          [this] { return !running_; });
      continue;
    }
    // Serves only as a bounded sleep until something arrives. Its result and the returned flags
    // aren't read; receiveWaiting is called for every channel in the pass.
    poll(fds.data(), fds.size(), kVideoNetworkPollMs);
    // Read after the poll, so the time spent waiting isn't missing from it. This is the process
    // clock, used for receiving and reports, while checkTimers gets the media clock; the two must
    // not be swapped.
    const double now = foundation::clock().now();
    for (auto& entry : active) {
      VideoChannelEvents events;
      entry->receiveWaiting(now, events);
      entry->checkTimers(clock_.now());
      entry->sendReports(now);
      // Callbacks run with no engine or channel lock held.
      int id = -1;
      {
        // The id is looked up again by object because the channel may have been deleted during
        // this pass. If it is gone, id stays -1 and its events are dropped, so the lookup finds no
        // id to report for a removed channel.
        std::lock_guard guard(lock_);
        for (auto& [candidate, held] : channels_)
          if (held == entry) id = candidate;
      }
      if (id < 0) continue;
      if (events.sizeCallback)
        for (const auto& [width, height] : events.sizes) events.sizeCallback(width, height, id);
      if (events.conferenceCallback)
        for (const auto& [status, payloadType] : events.conferenceAnswers)
          events.conferenceCallback(id, status, payloadType);
    }
  }
}

}  // namespace mediaengine
