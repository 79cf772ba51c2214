/*
 * Runs the voice channels on two threads and offers the calls that control them. The audio thread
 * wakes every 10 ms, mixes what the channels play, and hands the processed microphone block to
 * each channel for sending. The network thread waits on the channels' sockets, lets each one
 * receive, and runs the user's callbacks. Both copy the channel list under lock_ and work on the
 * copies, while runLock_ guards the stop flag that both watch. Init must come before
 * CreateChannel, and Terminate joins both threads before it frees channels and device.
 */
#include "media/engine/voice/voice_engine_impl.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "media/engine/audio_device/file_audio_device.h"
#include "media/engine/voice/environment.h"
#include "platform/base/clock.h"

namespace mediaengine {
namespace {

// Bounds how long the network thread sleeps, and so how late it notices a stop, a new channel or a
// time-out.
constexpr int kNetworkPollMs = 10;
constexpr auto kAudioTick = std::chrono::milliseconds(10);
constexpr double kAudioTickSeconds = 0.010;
// How often the audio thread looks at an injected clock: a virtual clock wakes no one.
constexpr auto kAudioClockPoll = std::chrono::milliseconds(1);

// Must be called with no lock held, so that a callback may call the engine again. It uses the
// pointers collected during the receive step, so a callback replaced in the meantime can still run
// once more.
void callBack(int channel, const ChannelCallbacks& callbacks) {
  if (callbacks.dtmf)
    for (const char digit : callbacks.digits) callbacks.dtmf(channel, digit);
  if (callbacks.timedOut && callbacks.timeout) callbacks.timeout(channel);
}

}  // namespace

VoiceEngine* createVoiceEngine() { return new VoiceEngineImpl; }

// clock_ is built from settings_, so settings_ has to stay declared ahead of it: members are
// initialized in order of declaration.
VoiceEngineImpl::VoiceEngineImpl() : settings_(environment()), clock_(settings_.audioClock) {}

VoiceEngineImpl::~VoiceEngineImpl() { Terminate(); }

int VoiceEngineImpl::Release() { return releaseReference(); }

// A second call while initialized does nothing. If the device fails to start, no thread has been
// created and initialized_ stays false, so the call can be repeated.
int VoiceEngineImpl::Init() {
  if (initialized_) return 0;
  {
    std::lock_guard guard(lock_);
    device_ = settings_.audioDevice ? settings_.audioDevice() : nullptr;
    // The file device is the fallback both when no factory is set and when the factory returns
    // null.
    if (!device_) device_ = std::make_unique<FileAudioDevice>();
    if (device_->init() != 0) return fail(kVoiceErrorNotInitialized);
  }
  {
    std::lock_guard guard(runLock_);
    // Set before the threads start; they would otherwise see false and end at once.
    running_ = true;
  }
  // Ticks count from here, not from whenever the thread first runs.
  const double firstTick = settings_.audioClock ? settings_.audioClock->now() : 0.0;
  audioThread_ = std::thread([this, firstTick] { audioLoop(firstTick); });
  networkThread_ = std::thread([this] { networkLoop(); });
  initialized_ = true;
  return 0;
}

// Also works when the threads never started, because only joinable ones are joined. The caller
// must not hold lock_, which both loops need to finish their round, and must not be one of the two
// threads, as a thread cannot join itself.
void VoiceEngineImpl::stopThreads() {
  {
    std::lock_guard guard(runLock_);
    // Changed under runLock_, so a thread cannot test the flag, miss the signal and then go to
    // sleep.
    running_ = false;
  }
  runSignal_.notify_all();
  if (audioThread_.joinable()) audioThread_.join();
  if (networkThread_.joinable()) networkThread_.join();
}

int VoiceEngineImpl::Terminate() {
  stopThreads();
  std::lock_guard guard(lock_);
  // Both threads have ended by now, so neither can still be using a channel or the device.
  channels_.clear();
  if (device_) device_->terminate();
  device_.reset();
  initialized_ = false;
  return 0;
}

int VoiceEngineImpl::CreateChannel() {
  if (!initialized_) return fail(kVoiceErrorNotInitialized);
  const int id = addChannel(kMaxVoiceChannels, settings_.bindAddress, settings_.impairment, clock_);
  if (id < 0) return fail(kVoiceErrorTooManyChannels);
  // The tap is installed before the caller learns the id, so no receiving can be started without
  // it.
  if (settings_.received) channel(id)->setReceivedTap(settings_.received);
  return id;
}

int VoiceEngineImpl::DeleteChannel(int id) {
  if (!removeChannel(id)) return fail(kVoiceErrorChannelNotValid);
  // Done after the removal, so the microphone stops if the deleted channel was the last one
  // sending.
  updateRecording();
  return 0;
}

// Works out from all channels whether the microphone is needed, so one channel stopping does not
// cut off another that still sends. It takes lock_ and then each channel's own lock; callers must
// hold neither.
void VoiceEngineImpl::updateRecording() {
  std::lock_guard guard(lock_);
  if (!device_) return;
  bool anySending = false;
  for (const auto& entry : channels_) anySending = anySending || entry.second->sending();
  if (anySending && !device_->recordingInitialized()) device_->startRecording();
  if (!anySending && device_->recordingInitialized()) device_->stopRecording();
}

int VoiceEngineImpl::SetLocalReceiver(int id, int rtpPort, int rtcpPort, const char*, const char*) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setLocalReceiver(rtpPort, rtcpPort) == 0 ? 0 : fail(kVoiceErrorSocket);
}

// The second port argument is unnamed and has no effect. A null or empty address is turned away
// before it is converted to a std::string, which must not be built from null.
int VoiceEngineImpl::SetSendDestination(int id, int rtpPort, const char* ip, int, int rtcpPort) {
  auto target = channel(id);
  if (!target) return -1;
  if (!ip || !*ip || rtpPort <= 0) return fail(kVoiceErrorInvalidArgument);
  return target->setSendDestination(rtpPort, ip, rtcpPort) == 0 ? 0
                                                                 : fail(kVoiceErrorInvalidArgument);
}

int VoiceEngineImpl::StartReceive(int id) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setReceiving(true) == 0 ? 0 : fail(kVoiceErrorSocket);
}

int VoiceEngineImpl::StopListen(int id) {
  auto target = channel(id);
  return target ? target->setReceiving(false) : -1;
}

int VoiceEngineImpl::StartSend(int id) {
  auto target = channel(id);
  if (!target) return -1;
  if (target->setSending(true) != 0) return fail(kVoiceErrorInvalidArgument);
  // Only after the channel has accepted the start does it count as sending, so a refused start
  // leaves the microphone as it was.
  updateRecording();
  return 0;
}

int VoiceEngineImpl::StopSend(int id) {
  auto target = channel(id);
  if (!target) return -1;
  const int result = target->setSending(false);
  updateRecording();
  return result;
}

int VoiceEngineImpl::StartPlayout(int id) {
  auto target = channel(id);
  return target ? target->setPlaying(true) : -1;
}

int VoiceEngineImpl::StopPlayout(int id) {
  auto target = channel(id);
  return target ? target->setPlaying(false) : -1;
}

int VoiceEngineImpl::SetNetworkType(int id, bool wifi) {
  auto target = channel(id);
  if (!target) return -1;
  target->setNetworkType(wifi);
  return 0;
}

int VoiceEngineImpl::SetDtmfCb(int id, DtmfCallback callback) {
  auto target = channel(id);
  if (!target) return -1;
  target->setDtmfCallback(callback);
  return 0;
}

int VoiceEngineImpl::SetMediaTimeoutCb(int id, MediaTimeoutCallback callback) {
  auto target = channel(id);
  if (!target) return -1;
  target->setTimeoutCallback(callback);
  return 0;
}

bool VoiceEngineImpl::GetRecordingIsInitialized() {
  if (!initialized_) return false;
  std::lock_guard guard(lock_);
  return device_ && device_->recordingInitialized();
}

int VoiceEngineImpl::NumOfCodecs() { return static_cast<int>(listedAudioCodecs().size()); }

// Valid indexes run from 0 to NumOfCodecs() - 1; on any other, codec is left untouched.
int VoiceEngineImpl::GetCodec(int index, CodecInst& codec) {
  const auto& codecs = listedAudioCodecs();
  if (index < 0 || index >= static_cast<int>(codecs.size()))
    return fail(kVoiceErrorInvalidArgument);
  codec = codecs[static_cast<size_t>(index)];
  return 0;
}

int VoiceEngineImpl::SetSendCodec(int id, const CodecInst& codec) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setSendCodec(codec) == 0 ? 0 : fail(kVoiceErrorCodecNotSupported);
}

int VoiceEngineImpl::SetRecPayloadType(int id, const CodecInst& codec) {
  auto target = channel(id);
  if (!target) return -1;
  return target->setReceivePayloadType(codec) == 0 ? 0 : fail(kVoiceErrorCodecNotSupported);
}

int VoiceEngineImpl::SetVADStatus(int id, bool, VadModes, bool) {
  // The codecs here send every frame: there is no VAD or DTX to switch.
  return channel(id) ? 0 : -1;
}

int VoiceEngineImpl::SendTelephoneEvent(int id, int eventCode, bool, int lengthMs,
                                        int attenuationDb) {
  auto target = channel(id);
  if (!target) return -1;
  return target->sendTelephoneEvent(eventCode, lengthMs, attenuationDb) == 0
             ? 0
             : fail(kVoiceErrorInvalidArgument);
}

// The tone is mixed into the local playout only and nothing is sent to the peer;
// SendTelephoneEvent does that. toneLock_ keeps the audio thread from reading a half-changed tone.
int VoiceEngineImpl::PlayDtmfTone(int eventCode, int lengthMs, int attenuationDb) {
  std::lock_guard guard(toneLock_);
  return tone_.play(eventCode, lengthMs, attenuationDb) ? 0 : fail(kVoiceErrorInvalidArgument);
}

int VoiceEngineImpl::SetLoudspeakerStatus(bool enable) {
  loudspeaker_ = enable;
  return 0;
}

int VoiceEngineImpl::GetLoudspeakerStatus(bool& enabled) {
  enabled = loudspeaker_;
  return 0;
}

int VoiceEngineImpl::SetPacketTimeoutNotification(int id, bool enable, int timeoutSeconds) {
  auto target = channel(id);
  if (!target) return -1;
  // Uses the same clock as networkLoop, since checkTimeout subtracts this time from the one passed
  // there.
  return target->setPacketTimeout(enable, timeoutSeconds, foundation::clock().now()) == 0
             ? 0
             : fail(kVoiceErrorInvalidArgument);
}

int VoiceEngineImpl::getNetworkStatistic(int id, int64_t& start, int64_t& sendMobile,
                                         int64_t& receiveMobile, int64_t& sendWifi,
                                         int64_t& receiveWifi) {
  auto target = channel(id);
  if (!target) return -1;
  // One copy taken under the channel's lock, so the five figures belong to the same moment.
  const ChannelTraffic traffic = target->traffic();
  start = traffic.start;
  sendMobile = traffic.sendMobile;
  receiveMobile = traffic.receiveMobile;
  sendWifi = traffic.sendWifi;
  receiveWifi = traffic.receiveWifi;
  return 0;
}

int VoiceEngineImpl::GetRTCPStatistics(int id, CallStatistics& statistics) {
  auto target = channel(id);
  if (!target) return -1;
  statistics = target->statistics();
  return 0;
}

int VoiceEngineImpl::SetNACKStatus(int id, bool enable, int) {
  auto target = channel(id);
  if (!target) return -1;
  target->setNack(enable);
  return 0;
}

std::vector<uint16_t> VoiceEngineImpl::GetNackedByPeer(int id) {
  auto target = channel(id);
  return target ? target->nackedByPeer() : std::vector<uint16_t>{};
}

PeerReport VoiceEngineImpl::GetPeerReport(int id) {
  auto target = channel(id);
  return target ? target->peerReport() : PeerReport{};
}

int VoiceEngineImpl::SetMicVolume(unsigned int volume) {
  if (volume > 255) return fail(kVoiceErrorInvalidArgument);
  micVolume_ = volume;
  return 0;
}

int VoiceEngineImpl::SetSystemInputMute(bool enable) {
  muted_ = enable;
  return 0;
}

int VoiceEngineImpl::GetSystemInputMute(bool& enabled) {
  enabled = muted_;
  return 0;
}

int VoiceEngineImpl::SetAgcStatus(bool enable, AgcModes mode) {
  return processor_.setAgc(enable, mode) == 0 ? 0 : fail(kVoiceErrorInvalidArgument);
}

int VoiceEngineImpl::SetEcStatus(bool enable, EcModes mode) {
  return processor_.setEc(enable, mode) == 0 ? 0 : fail(kVoiceErrorInvalidArgument);
}

int VoiceEngineImpl::SetNsStatus(bool enable, NsModes mode) {
  return processor_.setNs(enable, mode) == 0 ? 0 : fail(kVoiceErrorInvalidArgument);
}

// Waits for the next 10 ms tick and returns false once the engine is stopping. Without an injected
// clock it sleeps on the steady clock until next; with one it polls that clock until due.
bool VoiceEngineImpl::waitForTick(std::chrono::steady_clock::time_point& next, double& due) {
  std::unique_lock guard(runLock_);
  const auto stopped = [this] { return !running_; };
  if (!settings_.audioClock) {
    // Steps from the planned time, not from the actual wake-up, so delays do not add up. If the
    // round begun at 10 ms ends at 24 ms, the tick for 20 ms runs at once and the following one is
    // back on time at 30 ms.
    next += kAudioTick;
    return !runSignal_.wait_until(guard, next, stopped);
  }
  due += kAudioTickSeconds;
  // The slack absorbs the rounding of a clock stepped 10 ms at a time.
  while (settings_.audioClock->now() + 1e-6 < due) {
    if (runSignal_.wait_for(guard, kAudioClockPoll, stopped)) return false;
  }
  return running_;
}

// One round per tick: capture, mix the playout, add the local tone, process both directions, send,
// and play. The device and the channel list are touched under lock_, but the channels work outside
// it, so control calls are not held up by encoding.
void VoiceEngineImpl::audioLoop(double firstTick) {
  auto next = std::chrono::steady_clock::now();
  double due = firstTick;
  int16_t captured[kVoiceTickSamples];
  int16_t mixed[kVoiceTickSamples];
  int16_t one[kVoiceTickSamples];
  for (;;) {
    if (!waitForTick(next, due)) return;
    const double now = foundation::clock().now();
    // Channels were created with this same clock, so playTime can be compared with the arrival
    // times in their playout buffers.
    const double playTime = clock_.now();
    std::vector<std::shared_ptr<VoiceChannel>> channels;
    {
      std::lock_guard guard(lock_);
      if (!device_) continue;
      // The microphone is read only while a call's audio is captured.
      if (device_->recordingInitialized()) device_->record(captured);
      else std::fill(std::begin(captured), std::end(captured), int16_t{0});
      // The shared pointers keep a channel alive to the end of the round even if DeleteChannel
      // removes it meanwhile.
      for (auto& entry : channels_) channels.push_back(entry.second);
    }
    // Muting blanks the block after it was read, so the device is still drained and sending
    // channels go on with silence.
    if (muted_) std::fill(std::begin(captured), std::end(captured), int16_t{0});
    // Playout first, so that the echo canceller has the far end before the near end.
    std::fill(std::begin(mixed), std::end(mixed), int16_t{0});
    for (auto& each : channels) {
      // A channel that is not playing leaves the block unwritten, so it must be skipped and not
      // mixed.
      if (!each->playoutBlock(one, playTime)) continue;
      // The sum is made in int and then limited: 30000 + 10000 gives 32767 where a plain cast
      // would wrap to a negative sample.
      for (int i = 0; i < kVoiceTickSamples; ++i)
        mixed[i] = static_cast<int16_t>(std::clamp(mixed[i] + one[i], -32768, 32767));
    }
    {
      std::lock_guard guard(toneLock_);
      // Added before processRender, so the echo canceller also knows the tone that the loudspeaker
      // will play.
      tone_.addTo(mixed, kVoiceTickSamples);
    }
    processor_.processRender(mixed);
    processor_.processCapture(captured, 0);
    // Every channel gets the block; those not sending return without using it.
    for (auto& each : channels) each->sendBlock(captured, now);
    std::lock_guard guard(lock_);
    if (device_) device_->play(mixed);
  }
}

// Each round serves all channels, whatever poll reports, because held packets and time-outs fall
// due even when nothing arrives.
void VoiceEngineImpl::networkLoop() {
  std::vector<pollfd> waits;
  for (;;) {
    {
      std::lock_guard guard(runLock_);
      if (!running_) return;
    }
    std::vector<std::pair<int, std::shared_ptr<VoiceChannel>>> channels;
    {
      std::lock_guard guard(lock_);
      for (auto& entry : channels_) channels.emplace_back(entry.first, entry.second);
    }
    waits.clear();
    for (auto& [id, each] : channels)
      for (const int socket : each->receiveSockets())
        if (socket >= 0) waits.push_back({socket, POLLIN, 0});
    if (waits.empty()) {
      // With no socket to poll, the wait is on the stop signal, which keeps the loop from
      // spinning.
      std::unique_lock guard(runLock_);
      runSignal_.wait_for(guard, std::chrono::milliseconds(kNetworkPollMs),
                          [this] { return !running_; });
    } else {
      poll(waits.data(), waits.size(), kNetworkPollMs);
    }
    const double now = foundation::clock().now();
    for (auto& [id, each] : channels) {
      ChannelCallbacks callbacks;
      each->receiveWaiting(now, callbacks);
      // Runs after receiving, so a resend that has just come in can fill its gap before more
      // packets are asked for.
      each->processHeldPackets();
      each->checkTimeout(now, callbacks);
      // The channel's lock was released when checkTimeout returned, and lock_ is not held here
      // either.
      callBack(id, callbacks);
    }
  }
}

}  // namespace mediaengine
