/*
 * Fake voice and video engines that write calls down as text and give back answers prepared by a
 * test. Constructing RecordingEngine registers a factory whose engines share one State with it:
 * the setters fill that State, engine calls read it and append lines to it, and the getters report
 * it. A prepared result is looked up by method name, and without one a call succeeds with 0. One
 * mutex in State guards everything, so a method takes it once and then uses helpers that expect it
 * held. Engines hold shared ownership of State and may outlive the RecordingEngine that set them
 * up.
 */
#include "media/testing/RecordingEngine.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "media/engine/interface/engine_factory.h"
#include "media/engine/interface/video_engine.h"
#include "media/engine/interface/voice_engine.h"

using namespace mediaengine;

// What the test side and the engines of both kinds have in common. It does no locking of its own
// except in query and release; the other helpers rely on the caller holding the lock.
struct RecordingEngine::State {
  // Not recursive: a method that already holds it must call record directly, because going through
  // an engine's rec would lock it a second time.
  mutable std::mutex lock;
  std::vector<std::string> calls;
  // A prepared result and how long it lasts. With result -1 and times 2, the first two calls
  // answer -1 and the third is back to 0.
  struct Answer {
    int result = 0;
    int times = -1;  // calls left to answer it; negative: all
  };
  // Keyed by the bare name handed to record, such as "VoEBase::StartSend", without parentheses or
  // arguments. One answer therefore covers all channels.
  std::map<std::string, Answer> results;
  // Interface names for which query answers null.
  std::set<std::string> unavailable;
  // Gives windows readable names in recorded lines, so expected text need not depend on pointer
  // values.
  std::map<const void*, std::string> windowNames;
  bool voiceCreateFails = false;
  bool videoCreateFails = false;
  int lastError = 0;
  std::vector<CodecInst> audioCodecs;
  std::vector<VideoCodec> videoCodecs;
  std::vector<Camera> cameras;
  // Filled both by the test through setSendCodec and by a successful ViECodec::SetSendCodec; the
  // later write wins.
  std::map<int, VideoCodec> sendCodecs;
  std::map<int, CallStatistics> voiceStatistics;
  std::map<int, CallStatistics> videoStatistics;
  std::map<int, Traffic> voiceTraffic;
  std::map<int, Traffic> videoTraffic;
  bool recordingInitialized = true;
  bool loudspeaker = false;
  bool muted = false;
  // One count for the interfaces of both engine kinds: raised by a successful query, lowered by
  // Release.
  int references = 0;
  // Engines constructed and not yet destroyed. This is independent of the reference count, which
  // does not control an engine's lifetime here.
  int voiceEngines = 0;
  int videoEngines = 0;
  // Voice and video channels are numbered separately, both from 0, and a number is not reused
  // after DeleteChannel.
  int nextVoiceChannel = 0;
  int nextVideoChannel = 0;
  // Recorded in decimal, so the first capture id reads 4097 in a line, well away from the first
  // channel numbers.
  int nextCaptureId = 0x1001;
  // Kept so that a test can fetch a callback and fire it itself; nothing in the engines here
  // invokes one.
  std::map<int, DtmfCallback> dtmfCallbacks;
  std::map<int, MediaTimeoutCallback> timeoutCallbacks;
  std::map<int, VideoSizeCallback> sizeCallbacks;
  std::map<int, VideoConferenceCallback> conferenceCallbacks;

  // The text overloads turn one argument into its form in a recorded line. The overload follows
  // the argument's static type, so a flag must arrive as bool to be written as 1 or 0, and enums
  // are cast to int by the callers.
  std::string text(bool value) const { return value ? "1" : "0"; }
  std::string text(int value) const { return std::to_string(value); }
  std::string text(unsigned value) const { return std::to_string(value); }
  std::string text(long value) const { return std::to_string(value); }
  // %g drops trailing zeros, so 1.0f becomes "1" and 0.5f becomes "0.5", where std::to_string
  // would give "1.000000" and "0.500000".
  std::string text(float value) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
  }
  // Strings go in without quotes or escaping: a null pointer and the text "null" look the same,
  // and a comma inside a string looks like an argument separator.
  std::string text(const char* value) const { return value ? value : "null"; }
  // Null gives "null", a window registered through nameWindow gives its name, and any other gives
  // plain "window". Reads windowNames, hence needs the lock.
  std::string text(void* window) const {
    if (!window) return "null";
    auto found = windowNames.find(window);
    return found == windowNames.end() ? "window" : found->second;
  }
  // Only whether a callback was given is recorded. To check which one it was, fetch it through the
  // matching getter, such as dtmfCallback.
  std::string text(DtmfCallback callback) const { return callback ? "cb" : "null"; }
  std::string text(MediaTimeoutCallback callback) const { return callback ? "cb" : "null"; }
  // Also the conference callback: both take three ints.
  std::string text(VideoSizeCallback callback) const { return callback ? "cb" : "null"; }

  // Records "method(arguments)" and answers the method's result. Call with the lock held.
  template <class... Args>
  int record(const char* method, Args... arguments) {
    // Builds the line in argument order with commas and no spaces: method
    // "VoEBase::SetNetworkType" with 2 and true gives "VoEBase::SetNetworkType(2,1)". Without
    // arguments the parentheses stay, as in "VoEBase::Init()".
    std::string line = std::string(method) + "(";
    bool first = true;
    ((line += (first ? "" : ","), line += text(arguments), first = false), ...);
    line += ")";
    // Stored before the answer is looked up, so calls that are made to fail appear in the list
    // too.
    calls.push_back(line);
    auto found = results.find(method);
    // No prepared answer, or one whose count has run down to 0, means success.
    if (found == results.end() || found->second.times == 0) return 0;
    // Only a positive count is used up; a negative one stays as it is and the answer holds until
    // setResult replaces it.
    if (found->second.times > 0) --found->second.times;
    return found->second.result;
  }

  // Hands out an interface and counts it. Naming Interface explicitly at the call makes the engine
  // pointer convert to that base first, which matters because each base sits at its own place in
  // the object. Neither queries nor releases are written to calls.
  template <class Interface>
  Interface* query(Interface* self, const char* name) {
    std::lock_guard guard(lock);
    // A refused interface is not counted, so the caller owes no Release for it.
    if (unavailable.count(name)) return nullptr;
    ++references;
    return self;
  }
  // Returns the references left across both engines. Nothing is deleted at zero, and a surplus
  // Release takes the count negative, which outstandingReferences then shows.
  int release() {
    std::lock_guard guard(lock);
    return --references;
  }
};

namespace {

using State = RecordingEngine::State;

// Copies with truncation and always terminates: "camera" into a buffer of 4 becomes "cam". When
// the text is shorter, strncpy fills the rest of the buffer with zeros.
void copyText(char* to, unsigned length, const std::string& from) {
  // A length of 0 must leave here, since length - 1 is unsigned and would wrap to a huge size.
  if (!to || length == 0) return;
  std::strncpy(to, from.c_str(), length - 1);
  to[length - 1] = '\0';
}

// The voice side. One object implements all the interfaces, so a pointer from any Query call leads
// to the same state. Methods that only need recording go through rec; those that also read or
// change State lock it themselves and call record.
class RecordingVoiceEngine final : public VoiceEngine,
                                   public VoEBase,
                                   public VoECodec,
                                   public VoEDtmf,
                                   public VoEHardware,
                                   public VoENetwork,
                                   public VoERTP_RTCP,
                                   public VoEVolumeControl,
                                   public VoEAudioProcessing {
 public:
  // Counted under the lock, so whoever creates an engine must not be holding it. The factory
  // functions in RecordingEngine's constructor depend on this.
  explicit RecordingVoiceEngine(std::shared_ptr<State> state) : m_state(std::move(state)) {
    std::lock_guard guard(m_state->lock);
    ++m_state->voiceEngines;
  }
  ~RecordingVoiceEngine() override {
    std::lock_guard guard(m_state->lock);
    --m_state->voiceEngines;
  }

  // The strings in these queries are what makeUnavailable compares against, so they must match the
  // names tests pass there exactly.
  VoEBase* QueryBase() override { return m_state->query<VoEBase>(this, "VoEBase"); }
  VoECodec* QueryCodec() override { return m_state->query<VoECodec>(this, "VoECodec"); }
  VoEDtmf* QueryDtmf() override { return m_state->query<VoEDtmf>(this, "VoEDtmf"); }
  VoEHardware* QueryHardware() override { return m_state->query<VoEHardware>(this, "VoEHardware"); }
  VoENetwork* QueryNetwork() override { return m_state->query<VoENetwork>(this, "VoENetwork"); }
  VoERTP_RTCP* QueryRtpRtcp() override { return m_state->query<VoERTP_RTCP>(this, "VoERTP_RTCP"); }
  VoEVolumeControl* QueryVolumeControl() override {
    return m_state->query<VoEVolumeControl>(this, "VoEVolumeControl");
  }
  VoEAudioProcessing* QueryAudioProcessing() override {
    return m_state->query<VoEAudioProcessing>(this, "VoEAudioProcessing");
  }
  // Gives back one reference, whichever interface it came from; the engine itself stays alive
  // until its owner deletes it.
  int Release() override { return m_state->release(); }

  // VoEBase
  int Init() override { return rec("VoEBase::Init"); }
  int Terminate() override { return rec("VoEBase::Terminate"); }
  // The value comes from setLastError. A result prepared for this method with setResult has no
  // effect on what is returned.
  int LastError() override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    state.record("VoEBase::LastError");
    return state.lastError;
  }
  // Any nonzero prepared result turns into -1 and uses up no number: with one failure prepared,
  // the first two calls return -1 and then 0.
  int CreateChannel() override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    const int result = state.record("VoEBase::CreateChannel");
    return result != 0 ? -1 : state.nextVoiceChannel++;
  }
  int DeleteChannel(int channel) override { return rec("VoEBase::DeleteChannel", channel); }
  int SetLocalReceiver(int channel, int rtpPort, int rtcpPort, const char* ip,
                       const char* multicastIp) override {
    return rec("VoEBase::SetLocalReceiver", channel, rtpPort, rtcpPort, ip, multicastIp);
  }
  // Recorded in this parameter order, with the address after the RTP port. The video method of the
  // same name puts the address before the ports, so expected lines differ between the two.
  int SetSendDestination(int channel, int rtpPort, const char* ip, int sourcePort,
                         int rtcpPort) override {
    return rec("VoEBase::SetSendDestination", channel, rtpPort, ip, sourcePort, rtcpPort);
  }
  int StartReceive(int channel) override { return rec("VoEBase::StartReceive", channel); }
  int StopListen(int channel) override { return rec("VoEBase::StopListen", channel); }
  int StartSend(int channel) override { return rec("VoEBase::StartSend", channel); }
  int StopSend(int channel) override { return rec("VoEBase::StopSend", channel); }
  int StartPlayout(int channel) override { return rec("VoEBase::StartPlayout", channel); }
  int StopPlayout(int channel) override { return rec("VoEBase::StopPlayout", channel); }
  int SetNetworkType(int channel, bool wifi) override {
    return rec("VoEBase::SetNetworkType", channel, wifi);
  }
  // The callback is stored before the answer is known, so it is kept even when a failure is
  // prepared. Passing null overwrites the earlier one.
  int SetDtmfCb(int channel, DtmfCallback callback) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    state.dtmfCallbacks[channel] = callback;
    return state.record("VoEBase::SetDtmfCb", channel, callback);
  }
  // Stores first and answers afterwards, like SetDtmfCb, so a prepared failure does not keep the
  // callback out.
  int SetMediaTimeoutCb(int channel, MediaTimeoutCallback callback) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    state.timeoutCallbacks[channel] = callback;
    return state.record("VoEBase::SetMediaTimeoutCb", channel, callback);
  }
  // Answers the flag from setRecordingInitialized, true by default; a result prepared with
  // setResult is ignored.
  bool GetRecordingIsInitialized() override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    state.record("VoEBase::GetRecordingIsInitialized");
    return state.recordingInitialized;
  }

  // VoECodec
  int NumOfCodecs() override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    // Recorded for its line only. The answer is the size of the list, so changing the count takes
    // setAudioCodecs, not setResult.
    state.record("VoECodec::NumOfCodecs");
    return static_cast<int>(state.audioCodecs.size());
  }
  // An index outside the list gives -1 whatever was prepared, and leaves codec untouched. For a
  // valid index codec is filled even if a failure is prepared.
  int GetCodec(int index, CodecInst& codec) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    const int result = state.record("VoECodec::GetCodec", index);
    if (index < 0 || index >= static_cast<int>(state.audioCodecs.size())) return -1;
    codec = state.audioCodecs[static_cast<size_t>(index)];
    return result;
  }
  // Only the name and payload type reach the line; the codec's other fields cannot be checked
  // through calls.
  int SetSendCodec(int channel, const CodecInst& codec) override {
    return rec("VoECodec::SetSendCodec", channel, static_cast<const char*>(codec.plname),
               codec.pltype);
  }
  int SetRecPayloadType(int channel, const CodecInst& codec) override {
    return rec("VoECodec::SetRecPayloadType", channel, static_cast<const char*>(codec.plname),
               codec.pltype);
  }
  // The mode appears as its enum number and both flags as 1 or 0.
  int SetVADStatus(int channel, bool enable, VadModes mode, bool disableDTX) override {
    return rec("VoECodec::SetVADStatus", channel, enable, static_cast<int>(mode), disableDTX);
  }

  // VoEDtmf
  int SendTelephoneEvent(int channel, int eventCode, bool outOfBand, int lengthMs,
                         int attenuationDb) override {
    return rec("VoEDtmf::SendTelephoneEvent", channel, eventCode, outOfBand, lengthMs,
               attenuationDb);
  }
  int PlayDtmfTone(int eventCode, int lengthMs, int attenuationDb) override {
    return rec("VoEDtmf::PlayDtmfTone", eventCode, lengthMs, attenuationDb);
  }

  // VoEHardware
  int SetLoudspeakerStatus(bool enable) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    const int result = state.record("VoEHardware::SetLoudspeakerStatus", enable);
    // A prepared failure leaves the old status, so GetLoudspeakerStatus and the test's
    // loudspeaker() go on reporting the value before the call.
    if (result == 0) state.loudspeaker = enable;
    return result;
  }
  int GetLoudspeakerStatus(bool& enabled) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    // Filled whatever the answer, so the caller sees the current status even next to a prepared
    // error code.
    enabled = state.loudspeaker;
    return state.record("VoEHardware::GetLoudspeakerStatus");
  }

  // VoENetwork
  int SetPacketTimeoutNotification(int channel, bool enable, int timeoutSeconds) override {
    return rec("VoENetwork::SetPacketTimeoutNotification", channel, enable, timeoutSeconds);
  }
  int getNetworkStatistic(int channel, int64_t& start, int64_t& sendMobile, int64_t& receiveMobile,
                          int64_t& sendWifi, int64_t& receiveWifi) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    // A channel without traffic set gets a default entry through operator[]. The copy is then
    // spread over the output references, which are filled regardless of the result and do not
    // appear in the recorded line.
    const RecordingEngine::Traffic traffic = state.voiceTraffic[channel];
    start = traffic.start;
    sendMobile = traffic.sendMobile;
    receiveMobile = traffic.receiveMobile;
    sendWifi = traffic.sendWifi;
    receiveWifi = traffic.receiveWifi;
    return state.record("VoENetwork::getNetworkStatistic", channel);
  }

  // VoERTP_RTCP
  int GetRTCPStatistics(int channel, CallStatistics& statistics) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    // Overwrites the caller's whole structure with what setVoiceStatistics stored, or with a
    // default one for a channel never set, even when an error is prepared.
    statistics = state.voiceStatistics[channel];
    return state.record("VoERTP_RTCP::GetRTCPStatistics", channel);
  }
  int SetNACKStatus(int channel, bool enable, int maxPackets) override {
    return rec("VoERTP_RTCP::SetNACKStatus", channel, enable, maxPackets);
  }

  // VoEVolumeControl
  int SetMicVolume(unsigned int volume) override {
    return rec("VoEVolumeControl::SetMicVolume", volume);
  }
  int SetSystemInputMute(bool enable) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    const int result = state.record("VoEVolumeControl::SetSystemInputMute", enable);
    // Changes only on success, so a prepared failure shows up as an unchanged state in
    // GetSystemInputMute and muted().
    if (result == 0) state.muted = enable;
    return result;
  }
  int GetSystemInputMute(bool& enabled) override {
    std::lock_guard guard(m_state->lock);
    State& state = *m_state;
    enabled = state.muted;
    return state.record("VoEVolumeControl::GetSystemInputMute");
  }

  // VoEAudioProcessing
  int SetAgcStatus(bool enable, AgcModes mode) override {
    return rec("VoEAudioProcessing::SetAgcStatus", enable, static_cast<int>(mode));
  }
  int SetEcStatus(bool enable, EcModes mode) override {
    return rec("VoEAudioProcessing::SetEcStatus", enable, static_cast<int>(mode));
  }
  int SetNsStatus(bool enable, NsModes mode) override {
    return rec("VoEAudioProcessing::SetNsStatus", enable, static_cast<int>(mode));
  }

 private:
  // Shortcut for methods that touch nothing in State beyond the recording. It takes the lock, so
  // it must not be called from a method already holding it.
  template <class... Args>
  int rec(const char* method, Args... arguments) {
    std::lock_guard guard(m_state->lock);
    return m_state->record(method, arguments...);
  }

  // Shared ownership keeps the state valid for an engine deleted after the RecordingEngine, whose
  // destructor still has to lock it and lower the live count.
  std::shared_ptr<State> m_state;
};

// The video side, built on the same pattern as the voice engine and on the same State, so its
// calls land in the same list, in order with the voice calls.
class RecordingVideoEngine final : public VideoEngine,
                                   public ViEBase,
                                   public ViECapture,
                                   public ViECodec,
                                   public ViENetwork,
                                   public ViERender,
                                   public ViERTP_RTCP {
 public:
  explicit RecordingVideoEngine(std::shared_ptr<State> state) : m_state(std::move(state)) {
    std::lock_guard guard(m_state->lock);
    ++m_state->videoEngines;
  }
  ~RecordingVideoEngine() override {
    std::lock_guard guard(m_state->lock);
    --m_state->videoEngines;
  }

  ViEBase* QueryBase() override { return m_state->query<ViEBase>(this, "ViEBase"); }
  ViECapture* QueryCapture() override { return m_state->query<ViECapture>(this, "ViECapture"); }
  ViECodec* QueryCodec() override { return m_state->query<ViECodec>(this, "ViECodec"); }
  ViENetwork* QueryNetwork() override { return m_state->query<ViENetwork>(this, "ViENetwork"); }
  ViERender* QueryRender() override { return m_state->query<ViERender>(this, "ViERender"); }
  ViERTP_RTCP* QueryRtpRtcp() override { return m_state->query<ViERTP_RTCP>(this, "ViERTP_RTCP"); }
  int Release() override { return m_state->release(); }

  // ViEBase
  int Init() override { return rec("ViEBase::Init"); }
  int LastError() override {
    std::lock_guard guard(m_state->lock);
    m_state->record("ViEBase::LastError");
    return m_state->lastError;
  }
  // The engine pointer is reduced to "voice engine" or "null": the line shows that one was
  // connected, not which.
  int SetVoiceEngine(VoiceEngine* voiceEngine) override {
    return rec("ViEBase::SetVoiceEngine", voiceEngine ? "voice engine" : "null");
  }
  // Differs from the voice version: the prepared result is returned unchanged and the number goes
  // out through channel, which is left alone on failure.
  int CreateChannel(int& channel) override {
    std::lock_guard guard(m_state->lock);
    const int result = m_state->record("ViEBase::CreateChannel");
    if (result == 0) channel = m_state->nextVideoChannel++;
    return result;
  }
  int DeleteChannel(int channel) override { return rec("ViEBase::DeleteChannel", channel); }
  int StartReceive(int channel) override { return rec("ViEBase::StartReceive", channel); }
  int StopReceive(int channel) override { return rec("ViEBase::StopReceive", channel); }
  int StartSend(int channel) override { return rec("ViEBase::StartSend", channel); }
  int StopSend(int channel) override { return rec("ViEBase::StopSend", channel); }

  // ViECapture
  int NumberOfCaptureDevices() override {
    std::lock_guard guard(m_state->lock);
    m_state->record("ViECapture::NumberOfCaptureDevices");
    return static_cast<int>(m_state->cameras.size());
  }
  // The name and id are cut to fit the caller's buffers. The line shows the index and the two
  // buffer sizes, not the text that was copied.
  int GetCaptureDevice(unsigned int index, char* name, unsigned int nameLength, char* uniqueId,
                       unsigned int uniqueIdLength) override {
    std::lock_guard guard(m_state->lock);
    const int result =
        m_state->record("ViECapture::GetCaptureDevice", index, nameLength, uniqueIdLength);
    // Checked after recording, so a request beyond the list still leaves a line. It answers -1
    // whatever was prepared.
    if (index >= m_state->cameras.size()) return -1;
    copyText(name, nameLength, m_state->cameras[index].name);
    copyText(uniqueId, uniqueIdLength, m_state->cameras[index].uniqueId);
    return result;
  }
  int NumberOfCapabilities(const char* uniqueId, unsigned int uniqueIdLength) override {
    std::lock_guard guard(m_state->lock);
    m_state->record("ViECapture::NumberOfCapabilities", uniqueId, uniqueIdLength);
    // An unknown or null id gives -1, while a known camera without capabilities gives 0. The
    // prepared result is not used.
    const Camera* camera = find(uniqueId);
    return camera ? static_cast<int>(camera->capabilities.size()) : -1;
  }
  int GetCaptureCapability(const char* uniqueId, unsigned int uniqueIdLength, unsigned int index,
                           CaptureCapability& capability) override {
    std::lock_guard guard(m_state->lock);
    const int result =
        m_state->record("ViECapture::GetCaptureCapability", uniqueId, uniqueIdLength, index);
    const Camera* camera = find(uniqueId);
    // An unknown camera and an index past its capabilities both answer -1 and leave capability
    // unchanged.
    if (!camera || index >= camera->capabilities.size()) return -1;
    capability = camera->capabilities[index];
    return result;
  }
  // The id is not looked up among the cameras, so an unknown one is allocated too; to make this
  // fail, prepare a result. A failed call does not use up a capture id.
  int AllocateCaptureDevice(const char* uniqueId, unsigned int uniqueIdLength,
                            int& captureId) override {
    std::lock_guard guard(m_state->lock);
    const int result =
        m_state->record("ViECapture::AllocateCaptureDevice", uniqueId, uniqueIdLength);
    if (result == 0) captureId = m_state->nextCaptureId++;
    return result;
  }
  int ConnectCaptureDevice(int captureId, int channel) override {
    return rec("ViECapture::ConnectCaptureDevice", captureId, channel);
  }
  // The capability is spread into its fields, in the order width, height, frame rate, raw type,
  // codec type, delay, interlaced, so a test can check exactly which format was chosen.
  int StartCapture(int captureId, const CaptureCapability& capability) override {
    return rec("ViECapture::StartCapture", captureId, capability.width, capability.height,
               capability.maxFPS, static_cast<int>(capability.rawType),
               static_cast<int>(capability.codecType), capability.expectedCaptureDelay,
               capability.interlaced);
  }
  int StopCapture(int captureId) override { return rec("ViECapture::StopCapture", captureId); }
  int ReleaseCaptureDevice(int captureId) override {
    return rec("ViECapture::ReleaseCaptureDevice", captureId);
  }
  int SetLocalVideoWindow(int captureId, void* window) override {
    return rec("ViECapture::SetLocalVideoWindow", captureId, window);
  }
  int GetOrientation(const char* uniqueId, int& orientation) override {
    std::lock_guard guard(m_state->lock);
    const int result = m_state->record("ViECapture::GetOrientation", uniqueId);
    // For an unknown camera orientation keeps the caller's value, yet the call still answers the
    // prepared result, 0 by default.
    if (const Camera* camera = find(uniqueId)) orientation = camera->orientation;
    return result;
  }
  int SetRotateCapturedFrames(int captureId, int rotation) override {
    return rec("ViECapture::SetRotateCapturedFrames", captureId, rotation);
  }

  // ViECodec
  int NumberOfCodecs() override {
    std::lock_guard guard(m_state->lock);
    m_state->record("ViECodec::NumberOfCodecs");
    return static_cast<int>(m_state->videoCodecs.size());
  }
  int GetCodec(uint8_t listNumber, VideoCodec& codec) override {
    std::lock_guard guard(m_state->lock);
    const int result = m_state->record("ViECodec::GetCodec", static_cast<int>(listNumber));
    // listNumber is unsigned, so only the upper end needs a check. Past it the answer is -1 and
    // codec stays as it was.
    if (listNumber >= m_state->videoCodecs.size()) return -1;
    codec = m_state->videoCodecs[listNumber];
    return result;
  }
  int SetSendCodec(int channel, const VideoCodec& codec) override {
    std::lock_guard guard(m_state->lock);
    const int result =
        m_state->record("ViECodec::SetSendCodec", channel, static_cast<int>(codec.plType),
                        static_cast<int>(codec.codecType), static_cast<int>(codec.width),
                        static_cast<int>(codec.height), static_cast<int>(codec.maxFramerate),
                        codec.startBitrate, codec.minBitrate, codec.maxBitrate);
    // Remembered only on success, so GetSendCodec keeps answering the previous codec after a
    // prepared failure.
    if (result == 0) m_state->sendCodecs[channel] = codec;
    return result;
  }
  // Answers the channel's own send codec if there is one, otherwise the first of the list from
  // setVideoCodecs. With neither, codec is left as the caller passed it and the result is still
  // the prepared one.
  int GetSendCodec(int channel, VideoCodec& codec) override {
    std::lock_guard guard(m_state->lock);
    const int result = m_state->record("ViECodec::GetSendCodec", channel);
    auto found = m_state->sendCodecs.find(channel);
    if (found != m_state->sendCodecs.end()) {
      codec = found->second;
    } else if (!m_state->videoCodecs.empty()) {
      codec = m_state->videoCodecs.front();
    }
    return result;
  }
  int SetReceiveCodec(int channel, const VideoCodec& codec) override {
    return rec("ViECodec::SetReceiveCodec", channel, static_cast<int>(codec.plType),
               static_cast<int>(codec.codecType));
  }

  // ViENetwork
  int SetLocalReceiver(int channel, uint16_t rtpPort, uint16_t rtcpPort, const char* ip) override {
    return rec("ViENetwork::SetLocalReceiver", channel, static_cast<int>(rtpPort),
               static_cast<int>(rtcpPort), ip);
  }
  // The address comes second here, followed by the destination ports and then the source ports.
  int SetSendDestination(int channel, const char* ip, uint16_t rtpPort, uint16_t rtcpPort,
                         uint16_t sourceRtpPort, uint16_t sourceRtcpPort) override {
    return rec("ViENetwork::SetSendDestination", channel, ip, static_cast<int>(rtpPort),
               static_cast<int>(rtcpPort), static_cast<int>(sourceRtpPort),
               static_cast<int>(sourceRtcpPort));
  }
  int SendUDPPacket(int channel, const void* data, unsigned int length, int& transmittedBytes,
                    bool useRtcpSocket, uint16_t port, const char* ip) override {
    std::lock_guard guard(m_state->lock);
    // The packet need not end in a zero, so it is copied by length first. Recording goes through
    // c_str and stops at the first zero byte: five bytes "ab\0cd" are shown as ab, with the length
    // 5 beside it.
    const std::string bytes(static_cast<const char*>(data), length);
    const int result = m_state->record("ViENetwork::SendUDPPacket", channel, bytes.c_str(), length,
                                       useRtcpSocket, static_cast<int>(port), ip);
    // A success counts as the whole packet sent, a failure as nothing; partial sends do not occur.
    transmittedBytes = result == 0 ? static_cast<int>(length) : 0;
    return result;
  }
  int setNetworkType(int channel, bool wifi) override {
    return rec("ViENetwork::setNetworkType", channel, wifi);
  }
  int getNetworkStatistic(int channel, int64_t& start, int64_t& sendMobile, int64_t& receiveMobile,
                          int64_t& sendWifi, int64_t& receiveWifi) override {
    std::lock_guard guard(m_state->lock);
    // Video has its own table, so traffic set for voice channel 0 does not show up on video
    // channel 0.
    const RecordingEngine::Traffic traffic = m_state->videoTraffic[channel];
    start = traffic.start;
    sendMobile = traffic.sendMobile;
    receiveMobile = traffic.receiveMobile;
    sendWifi = traffic.sendWifi;
    receiveWifi = traffic.receiveWifi;
    return m_state->record("ViENetwork::getNetworkStatistic", channel);
  }
  int setVideoConfCb(int channel, VideoConferenceCallback callback) override {
    std::lock_guard guard(m_state->lock);
    // Kept whatever the answer, as with the voice callbacks.
    m_state->conferenceCallbacks[channel] = callback;
    return m_state->record("ViENetwork::setVideoConfCb", channel, callback);
  }
  int setVideoConferenceFlag(int channel, const char* clientId, const char* memberId,
                             const char* conferenceId, const char* conferencePassword, int port,
                             const char* serverAddress) override {
    return rec("ViENetwork::setVideoConferenceFlag", channel, clientId, memberId, conferenceId,
               conferencePassword, port, serverAddress);
  }

  // ViERender
  int AddRenderer(int renderId, void* window, unsigned int zOrder, VideoSizeCallback sizeCallback,
                  float left, float top, float right, float bottom) override {
    // Records the rectangle in the order left, top, right, bottom; a full-size one from 0 to 1
    // reads "0,0,1,1" at the end of the line.
    std::lock_guard guard(m_state->lock);
    const int result = m_state->record("ViERender::AddRenderer", renderId, window, zOrder,
                                       sizeCallback, left, top, right, bottom);
    // Kept under the renderer's id, not a channel, and only when adding succeeded.
    if (result == 0) m_state->sizeCallbacks[renderId] = sizeCallback;
    return result;
  }
  int StartRender(int renderId) override { return rec("ViERender::StartRender", renderId); }
  int StopRender(int renderId) override { return rec("ViERender::StopRender", renderId); }
  int RemoveRenderer(int renderId) override {
    std::lock_guard guard(m_state->lock);
    // Dropped before the answer is known, so the callback is gone even if removal is made to fail.
    m_state->sizeCallbacks.erase(renderId);
    return m_state->record("ViERender::RemoveRenderer", renderId);
  }

  // ViERTP_RTCP
  int SetNACKStatus(int channel, bool enable) override {
    return rec("ViERTP_RTCP::SetNACKStatus", channel, enable);
  }
  int SetRTCPStatus(int channel, RTCPMethod mode) override {
    return rec("ViERTP_RTCP::SetRTCPStatus", channel, static_cast<int>(mode));
  }
  int GetSentRTCPStatistics(int channel, unsigned short& fractionLost, unsigned int& cumulativeLost,
                            unsigned int& extendedMax, unsigned int& jitter, int& rttMs) override {
    std::lock_guard guard(m_state->lock);
    // Reads the same per-channel entry as GetRTPStatistics. One setVideoStatistics call thus feeds
    // both methods, each handing out its part of the structure.
    const CallStatistics statistics = m_state->videoStatistics[channel];
    fractionLost = statistics.fractionLost;
    cumulativeLost = statistics.cumulativeLost;
    extendedMax = statistics.extendedMax;
    jitter = statistics.jitterSamples;
    rttMs = statistics.rttMs;
    return m_state->record("ViERTP_RTCP::GetSentRTCPStatistics", channel);
  }
  int GetRTPStatistics(int channel, unsigned int& bytesSent, unsigned int& packetsSent,
                       unsigned int& bytesReceived, unsigned int& packetsReceived) override {
    std::lock_guard guard(m_state->lock);
    // Copies the entry and hands out its byte and packet counters. A channel with nothing set gets
    // a default entry, and the outputs are filled even next to a prepared error.
    const CallStatistics statistics = m_state->videoStatistics[channel];
    bytesSent = statistics.bytesSent;
    packetsSent = statistics.packetsSent;
    bytesReceived = statistics.bytesReceived;
    packetsReceived = statistics.packetsReceived;
    return m_state->record("ViERTP_RTCP::GetRTPStatistics", channel);
  }

 private:
  using Camera = RecordingEngine::Camera;

  // Same role and same restriction as in the voice engine: it locks, so only methods not yet
  // holding the lock may use it.
  template <class... Args>
  int rec(const char* method, Args... arguments) {
    std::lock_guard guard(m_state->lock);
    return m_state->record(method, arguments...);
  }
  // Under the lock.
  const Camera* find(const char* uniqueId) const {
    // Comparing a std::string with a null pointer is undefined, so null is turned away before the
    // loop.
    if (!uniqueId) return nullptr;
    for (const Camera& camera : m_state->cameras) {
      // Points into the cameras vector, which setCameras replaces, so the result must not be used
      // after the lock is released. With duplicate ids the first camera wins.
      if (camera.uniqueId == uniqueId) return &camera;
    }
    return nullptr;
  }

  // Holds the state for the engine's destructor, which may run after the RecordingEngine is gone.
  std::shared_ptr<State> m_state;
};

// The live recording engine's state, shared with the engines it made.
std::shared_ptr<State>& installedState() {
  // Empty until the first RecordingEngine is constructed. It has one slot, so constructing another
  // replaces the share held for the one before.
  static std::shared_ptr<State> state;
  return state;
}

}  // namespace

// Creates fresh state and makes it reachable from three sides: this object, the slot in
// installedState, and the two factory functions.
RecordingEngine::RecordingEngine() {
  auto state = std::make_shared<State>();
  // A plain pointer that owns nothing; the shares taken below keep the state alive while this
  // object uses it.
  m_state = state.get();
  installedState() = state;
  EngineFactory factory;
  // Captures the shared pointer by value, so the state lives as long as the function or an engine
  // made by it.
  factory.voice = [state]() -> VoiceEngine* {
    {
      // The inner block ends the lock before the engine is built. The engine's constructor takes
      // the same mutex, so holding it any longer would deadlock.
      std::lock_guard guard(state->lock);
      if (state->voiceCreateFails) return nullptr;
    }
    return new RecordingVoiceEngine(state);
  };
  factory.video = [state]() -> VideoEngine* {
    {
      // Released before construction for the same reason as on the voice side.
      std::lock_guard guard(state->lock);
      if (state->videoCreateFails) return nullptr;
    }
    return new RecordingVideoEngine(state);
  };
  setEngineFactory(std::move(factory));
}

// Replaces the factory with an empty one before giving up the installed share, so new engines are
// not requested from this recording. Engines still alive keep the state through their own share.
RecordingEngine::~RecordingEngine() {
  setEngineFactory({});
  installedState().reset();
}

// Returns a copy, so the caller can walk through it while engines on other threads go on
// recording.
std::vector<std::string> RecordingEngine::calls() const {
  std::lock_guard guard(m_state->lock);
  return m_state->calls;
}

// Picks lines by their beginning, in recorded order; an empty prefix gives them all. The match is
// plain text, so "VoEBase::StartSend(1" finds channel 1 but also channel 10, while a closing
// parenthesis pins it down.
std::vector<std::string> RecordingEngine::calls(const std::string& prefix) const {
  std::lock_guard guard(m_state->lock);
  std::vector<std::string> matching;
  for (const std::string& line : m_state->calls) {
    if (line.compare(0, prefix.size(), prefix) == 0) matching.push_back(line);
  }
  return matching;
}

// Forgets the lines only. Prepared results, channel numbers, callbacks and counts carry on as they
// were.
void RecordingEngine::clearCalls() {
  std::lock_guard guard(m_state->lock);
  m_state->calls.clear();
}

// Replaces an earlier answer for the method together with its remaining count. A negative times
// holds indefinitely, and 0 behaves as if nothing were prepared.
void RecordingEngine::setResult(const std::string& method, int result, int times) {
  std::lock_guard guard(m_state->lock);
  m_state->results[method] = {result, times};
}

// Affects later queries only; interfaces already handed out go on working. Names are only ever
// added, so this lasts as long as the state.
void RecordingEngine::makeUnavailable(const std::string& interfaceName) {
  std::lock_guard guard(m_state->lock);
  m_state->unavailable.insert(interfaceName);
}

// Sets both flags at once, so making one engine fail also resets the other if false is passed for
// it. Engines that already exist are unaffected.
void RecordingEngine::setCreateFails(bool voice, bool video) {
  std::lock_guard guard(m_state->lock);
  m_state->voiceCreateFails = voice;
  m_state->videoCreateFails = video;
}

// Shared by the LastError of both engines; a prepared failure does not set it by itself.
void RecordingEngine::setLastError(int error) {
  std::lock_guard guard(m_state->lock);
  m_state->lastError = error;
}

// Applies to lines recorded from now on; earlier ones keep the text they were written with.
void RecordingEngine::nameWindow(const void* window, const std::string& name) {
  std::lock_guard guard(m_state->lock);
  m_state->windowNames[window] = name;
}

// Replaces the whole list, whose order gives the indexes for GetCodec.
void RecordingEngine::setAudioCodecs(std::vector<CodecInst> codecs) {
  std::lock_guard guard(m_state->lock);
  m_state->audioCodecs = std::move(codecs);
}

// The first entry matters beyond its index: GetSendCodec falls back to it for channels without a
// send codec.
void RecordingEngine::setVideoCodecs(std::vector<VideoCodec> codecs) {
  std::lock_guard guard(m_state->lock);
  m_state->videoCodecs = std::move(codecs);
}

// List order is the index of GetCaptureDevice, while the capability and orientation calls find a
// camera by uniqueId.
void RecordingEngine::setCameras(std::vector<Camera> cameras) {
  std::lock_guard guard(m_state->lock);
  m_state->cameras = std::move(cameras);
}

// Has the effect of a successful ViECodec::SetSendCodec but leaves no line in calls.
void RecordingEngine::setSendCodec(int channel, const VideoCodec& codec) {
  std::lock_guard guard(m_state->lock);
  m_state->sendCodecs[channel] = codec;
}

void RecordingEngine::setVoiceStatistics(int channel, const CallStatistics& statistics) {
  std::lock_guard guard(m_state->lock);
  m_state->voiceStatistics[channel] = statistics;
}

void RecordingEngine::setVideoStatistics(int channel, const CallStatistics& statistics) {
  std::lock_guard guard(m_state->lock);
  m_state->videoStatistics[channel] = statistics;
}

// Keyed by voice channel number. The channel need not have been created, so this can be prepared
// before the code under test runs.
void RecordingEngine::setVoiceTraffic(int channel, const Traffic& traffic) {
  std::lock_guard guard(m_state->lock);
  m_state->voiceTraffic[channel] = traffic;
}

void RecordingEngine::setVideoTraffic(int channel, const Traffic& traffic) {
  std::lock_guard guard(m_state->lock);
  m_state->videoTraffic[channel] = traffic;
}

void RecordingEngine::setRecordingInitialized(bool initialized) {
  std::lock_guard guard(m_state->lock);
  m_state->recordingInitialized = initialized;
}

// Zero when Query and Release calls balance; above zero an interface is still held, below zero one
// was released too often.
int RecordingEngine::outstandingReferences() const {
  std::lock_guard guard(m_state->lock);
  return m_state->references;
}

// Counts engine objects, so it reveals one that was never deleted even when its interface
// references balance.
int RecordingEngine::liveVoiceEngines() const {
  std::lock_guard guard(m_state->lock);
  return m_state->voiceEngines;
}

int RecordingEngine::liveVideoEngines() const {
  std::lock_guard guard(m_state->lock);
  return m_state->videoEngines;
}

// Reflects the last successful SetLoudspeakerStatus, false before any, and reading it records
// nothing.
bool RecordingEngine::loudspeaker() const {
  std::lock_guard guard(m_state->lock);
  return m_state->loudspeaker;
}

bool RecordingEngine::muted() const {
  std::lock_guard guard(m_state->lock);
  return m_state->muted;
}

// Looks the key up without adding an entry, which operator[] would do. The tables belong to State,
// so callers hold the lock around it.
template <class Callback>
static Callback callbackOf(const std::map<int, Callback>& table, int key) {
  auto found = table.find(key);
  return found == table.end() ? nullptr : found->second;
}

// Null means either that none was set or that null was set last. The lock is released on return,
// so a test can run the callback and let it call back into the engine.
DtmfCallback RecordingEngine::dtmfCallback(int channel) const {
  std::lock_guard guard(m_state->lock);
  return callbackOf(m_state->dtmfCallbacks, channel);
}

MediaTimeoutCallback RecordingEngine::timeoutCallback(int channel) const {
  std::lock_guard guard(m_state->lock);
  return callbackOf(m_state->timeoutCallbacks, channel);
}

// Looked up by renderer id; null again once RemoveRenderer was called for it.
VideoSizeCallback RecordingEngine::sizeCallback(int renderId) const {
  std::lock_guard guard(m_state->lock);
  return callbackOf(m_state->sizeCallbacks, renderId);
}

VideoConferenceCallback RecordingEngine::conferenceCallback(int channel) const {
  std::lock_guard guard(m_state->lock);
  return callbackOf(m_state->conferenceCallbacks, channel);
}
