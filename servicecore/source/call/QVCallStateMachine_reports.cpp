// Reports to the client, the media engine's callbacks, local ports, the lookups in what the
// engines offered at start, and the bridges to the service manager.

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

// One remote-video-size or conference-answer event on its way to its own thread.
struct CallMediaEvent {
  QVCallStateMachine* machine = nullptr;
  // Decides which of the later fields carry values: width and height for a video size, status and
  // payloadType for a conference answer. StartMediaEvent leaves the unused pair at zero.
  int32_t kind = 0;  // kCallMediaEventConference or kCallMediaEventVideoSize
  int32_t channel = -1;
  int32_t status = 0;
  int32_t payloadType = 0;
  int32_t width = 0;
  int32_t height = 0;
};

constexpr int32_t kCallMediaEventConference = 1;
constexpr int32_t kCallMediaEventVideoSize = 2;

// The ports given out first. AllocateLocalPort returns one only while no session in the map holds
// it, and its counter steps over both, so neither is handed out a second time as an ordinary port.
constexpr uint16_t kFirstAudioPort = 7078;
constexpr uint16_t kFirstVideoPort = 9078;

}  // namespace

void QVCallStateMachine::ReportIncomingCall(int32_t callType, const std::string& callId,
                                            const std::string& number) {
  // Core and callback are both optional here, as in the other reports: without them the event is
  // dropped without an error. The character pointers come from the caller's strings, so a client
  // that needs the id or number after the callback has to copy it.
  if (m_pCore && m_pCore->m_callbacks.onIncomingCallReceived) {
    m_pCore->m_callbacks.onIncomingCallReceived(m_pCore, callType, callId.c_str(), number.c_str());
  }
}

void QVCallStateMachine::ReportCallProceeding(const std::string& callId) {
  if (m_pCore && m_pCore->m_callbacks.onCallProceeding) {
    m_pCore->m_callbacks.onCallProceeding(m_pCore, callId.c_str());
  }
}

void QVCallStateMachine::ReportCallAlerting(const std::string& callId) {
  if (m_pCore && m_pCore->m_callbacks.onCallAlerting) {
    m_pCore->m_callbacks.onCallAlerting(m_pCore, callId.c_str());
  }
}

void QVCallStateMachine::ReportCallAnswered(const std::string& callId) {
  if (m_pCore && m_pCore->m_callbacks.onCallAnswered) {
    m_pCore->m_callbacks.onCallAnswered(m_pCore, callId.c_str());
  }
}

// A release reported with reason 0, for callers that have no reason to pass on.
void QVCallStateMachine::ReportCallReleased(const std::string& callId) {
  if (m_pCore && m_pCore->m_callbacks.onCallReleased) {
    m_pCore->m_callbacks.onCallReleased(m_pCore, callId.c_str(), 0);
  }
}

void QVCallStateMachine::ReportCallReleasedWithReason(const std::string& callId, int32_t reason) {
  // Only 1 to 999 is moved into the client's refuse range: 486 becomes kCallRefuseReasonBase +
  // 486. Zero, negative values and values from 1000 up pass unchanged, so a reason that already
  // carries the base must not be below 1000 or it would be shifted twice.
  if (reason >= 1 && reason <= 999) reason += kCallRefuseReasonBase;
  if (m_pCore && m_pCore->m_callbacks.onCallReleased) {
    m_pCore->m_callbacks.onCallReleased(m_pCore, callId.c_str(), reason);
  }
}

void QVCallStateMachine::ReportSwitchCallMediaTypeRequest(const std::string& callId,
                                                          int32_t mediaType) {
  if (m_pCore && m_pCore->m_callbacks.onSwitchCallMediaTypeRequest) {
    m_pCore->m_callbacks.onSwitchCallMediaTypeRequest(m_pCore, callId.c_str(), mediaType);
  }
}

void QVCallStateMachine::ReportSwitchCallMediaTypeResponse(const std::string& callId,
                                                           int32_t mediaType) {
  if (m_pCore && m_pCore->m_callbacks.onSwitchCallMediaTypeResponse) {
    m_pCore->m_callbacks.onSwitchCallMediaTypeResponse(m_pCore, callId.c_str(), mediaType);
  }
}

// Translates an engine's audio channel into a call id. The id is copied under the session mutex,
// so the caller can use it after the lock is gone even if the session ends. On false, *callId is
// left as it was.
bool QVCallStateMachine::CallIdOfAudioChannel(int channel, std::string* callId) {
  std::lock_guard guard(m_SessionMutex);
  QVcallsession* current = m_pCurrentSession.load();
  // The current call is tried before the map, so it wins if another session carries the same
  // channel number.
  if (current && current->m_channelidAudio == channel) {
    *callId = current->m_CallID;
    return true;
  }
  for (const auto& entry : m_SessionMap) {
    if (entry.second->m_channelidAudio == channel) {
      *callId = entry.second->m_CallID;
      return true;
    }
  }
  return false;
}

// The engine's callbacks are static and get only a channel, so the machine is looked up through
// current(). With no machine the event is dropped, and the engine still gets 0.
int QVCallStateMachine::dtmf_received_cb(int channel, char digit) {
  if (QVCallStateMachine* machine = current()) machine->OnDtmfReceived(channel, digit);
  return 0;
}

int QVCallStateMachine::media_packet_timeout_cb(int channel) {
  if (QVCallStateMachine* machine = current()) machine->OnMediaPacketTimeout(channel);
  return 0;
}

// Unlike the digit and timeout callbacks, this one and video_conference_cb only start a thread.
// The engine's thread therefore does not wait for the session or conference mutex, nor for the
// client's callback.
int QVCallStateMachine::video_size_cb(int width, int height, int channel) {
  if (QVCallStateMachine* machine = current()) {
    machine->StartMediaEvent(kCallMediaEventVideoSize, channel, width, height);
  }
  return 0;
}

int QVCallStateMachine::video_conference_cb(int channel, int status, int payloadType) {
  if (QVCallStateMachine* machine = current()) {
    machine->StartMediaEvent(kCallMediaEventConference, channel, status, payloadType);
  }
  return 0;
}

void QVCallStateMachine::OnDtmfReceived(int channel, char digit) {
  // The cast through signed char makes the trace the same where plain char is unsigned: '5' prints
  // 53 and a byte of 0xFF prints -1 on either kind of platform.
  QV_TRACE("CallEvt_DtmfReceived, channelid=%d,dtmf=%d\n", channel,
           static_cast<int>(static_cast<signed char>(digit)));
  std::string callId;
  // A channel without a call, for instance one whose session has just ended, is ignored. The
  // session mutex is already released here, so the client may call back into methods such as
  // getCurrentCall that take it.
  if (!CallIdOfAudioChannel(channel, &callId)) return;
  if (m_pCore && m_pCore->m_callbacks.call_dtmfReceived) {
    m_pCore->m_callbacks.call_dtmfReceived(m_pCore, callId.c_str(), digit);
  }
}

void QVCallStateMachine::OnMediaPacketTimeout(int channel) {
  QV_TRACE("CallEvt_MediaPacketTimeout, channelid=%d\n", channel);
  std::string callId;
  // Silence on the audio channel ends the call the way a user's hang-up does: releaseCall only
  // posts a message, so no session is torn down on the engine's thread.
  if (CallIdOfAudioChannel(channel, &callId)) releaseCall(callId.c_str(), 0);
}

// Packs the event and hands it to a detached thread. The meaning of a and b depends on kind: width
// and height for a video size, otherwise status and payload type.
void QVCallStateMachine::StartMediaEvent(int kind, int channel, int a, int b) {
  auto record = std::make_unique<CallMediaEvent>();
  record->machine = this;
  record->kind = kind;
  record->channel = channel;
  if (kind == kCallMediaEventVideoSize) {
    record->width = a;
    record->height = b;
  } else {
    record->status = a;
    record->payloadType = b;
  }
  // Counted before the thread exists. Counting afterwards would let a fast thread subtract first,
  // or let the destructor see zero while a thread is about to use the machine.
  ++m_MediaEventThreads;
  // The record is only lent at this point, so that the unique_ptr still frees it when the thread
  // cannot be created.
  QVThread thread = CreateWorkerThread(record.get(), &QVCallStateMachine::MediaEventThread, 0);
  if (!thread) {
    --m_MediaEventThreads;  // the event is lost; CreateWorkerThread logged why
    return;
  }
  // The thread may already have freed the record by now. That does no harm, because release() only
  // clears the local pointer and does not look at the record.
  record.release();  // the thread owns it now
  // Nobody waits for the thread: it ends by itself.
  pthread_detach(thread);
}

void* QVCallStateMachine::MediaEventThread(void* argument) {
  // Takes over what StartMediaEvent released, so the record is freed on every way out of the
  // thread.
  std::unique_ptr<CallMediaEvent> record(static_cast<CallMediaEvent*>(argument));
  if (!record) return nullptr;
  // Copied out of the record because the machine is still needed after the record is gone.
  QVCallStateMachine* machine = record->machine;
  if (record->kind == kCallMediaEventVideoSize) {
    machine->OnRemoteVideoSize(record->channel, record->width, record->height);
  } else if (record->kind == kCallMediaEventConference) {
    machine->OnVideoConferenceAnswer(record->channel, record->status, record->payloadType);
  }
  // Freed before the count goes down, so that nothing of this event is left once the destructor is
  // allowed to continue.
  record.reset();
  // The last touch of the machine: its destructor may go on from here.
  --machine->m_MediaEventThreads;
  return nullptr;
}

// Looks for the channel first among the calls' video channels, then among the conference members.
// The client gets the call id in the first case, and the conference number with the member's SIP
// number in the second.
void QVCallStateMachine::OnRemoteVideoSize(int channel, int width, int height) {
  QV_TRACE("CallEvt_ReturnVideoWidthHeight,channelid=%d,width=%d,height=%d\n", channel, width,
           height);
  // Checked before any lock is taken: without a listener there is no reason to search.
  if (!m_pCore || !m_pCore->m_callbacks.onRemoteVideoRatio) return;
  std::string callId;
  bool found = false;
  {
    std::lock_guard guard(m_SessionMutex);
    for (const auto& entry : m_SessionMap) {
      if (entry.second->m_channelidVideo == channel) {
        callId = entry.second->m_CallID;
        found = true;
        break;
      }
    }
  }
  if (found) {
    // The session mutex is released before the client is called. The false and the empty string
    // mark an ordinary call with no member to name.
    m_pCore->m_callbacks.onRemoteVideoRatio(m_pCore, callId.c_str(), width, height, false, "");
    return;
  }
  // A conference member's channel: reported with the conference number and the member.
  std::lock_guard guard(m_ConferenceMutex);
  const auto member = videoConferenceM.find(channel);
  // Neither a call nor a member owns the channel, so the size is not reported.
  if (member == videoConferenceM.end()) return;
  m_pCore->m_callbacks.onRemoteVideoRatio(m_pCore, m_ConferenceNo.c_str(), width, height, true,
                                          member->second->sipNo.c_str());
}

void QVCallStateMachine::OnVideoConferenceAnswer(int channel, int status, int payloadType) {
  CallEvt_VideoConference(channel, status, payloadType);
}

// Audio and video calls get the fixed first port while it is free, otherwise the next one from the
// shared counter. kCallPortAny goes straight to the counter.
uint16_t QVCallStateMachine::AllocateLocalPort(int32_t kind) {
  if (kind == kCallPortAudio || kind == kCallPortVideo) {
    const bool audio = kind == kCallPortAudio;
    bool held = false;
    {
      std::lock_guard guard(m_SessionMutex);
      for (const auto& entry : m_SessionMap) {
        const uint16_t port = audio ? entry.second->m_AudioPort : entry.second->m_VideoPort;
        // One holder in the map is enough: while a session has audio port 7078, the next audio
        // request falls through to the counter.
        if (port == (audio ? kFirstAudioPort : kFirstVideoPort)) held = true;
      }
    }
    if (!held) return audio ? kFirstAudioPort : kFirstVideoPort;
  } else if (kind != kCallPortAny) {
    // An unknown kind reads the counter without advancing it, so repeated requests can return the
    // same port.
    return static_cast<uint16_t>(m_LocalPort.load());
  }
  // The counter's step is atomic: the event thread and client threads both take ports.
  int32_t next = 0;
  int32_t last = m_LocalPort.load();
  do {
    // Ports go up in twos, which leaves the odd number after each one free. From 7076 the step
    // gives 7078, which is reserved, so the result is 7080; likewise 9076 gives 9080.
    next = last + 2;
    if (next == kFirstAudioPort || next == kFirstVideoPort) next += 2;
  } while (!m_LocalPort.compare_exchange_weak(last, next));
  return static_cast<uint16_t>(next);
}

// Returns a pointer into the list that ReadMediaCapabilities filled, valid until that list is
// assigned again. Null means the engine did not offer the payload number, or the list is still
// empty.
const mediaengine::CodecInst* QVCallStateMachine::FindAudioCodec(int32_t payloadType) const {
  for (const mediaengine::CodecInst& codec : m_pAudioCodecs) {
    if (codec.pltype == payloadType) return &codec;
  }
  return nullptr;
}

const mediaengine::VideoCodec* QVCallStateMachine::FindVideoCodec(int32_t payloadType) const {
  for (const mediaengine::VideoCodec& codec : m_pVideoCodecs) {
    if (codec.plType == payloadType) return &codec;
  }
  return nullptr;
}

// The same search as FindVideoCodec, but the caller may change the entry, and the change stays in
// the machine's list.
mediaengine::VideoCodec* QVCallStateMachine::FindVideoCodecEntry(int32_t payloadType) {
  for (mediaengine::VideoCodec& codec : m_pVideoCodecs) {
    if (codec.plType == payloadType) return &codec;
  }
  return nullptr;
}

// The index is stored separately from the camera list, so it is checked against both the engine's
// count and the list's real size before use. Null means there is no usable camera.
CameraInfo* QVCallStateMachine::GetCurrentCameraInfo() {
  const int32_t index = m_CameraIndex.load();
  if (m_CameraCount <= 0 || m_pCameraInfo.empty() || index < 0 || index >= m_CameraCount ||
      static_cast<size_t>(index) >= m_pCameraInfo.size()) {
    return nullptr;
  }
  return &m_pCameraInfo[static_cast<size_t>(index)];
}

// The capability index is one value for the machine, not one for each camera, so it is checked
// against the count of the camera that is current now.
CameraCapability* QVCallStateMachine::GetCurrentCameraCapability() {
  CameraInfo* camera = GetCurrentCameraInfo();
  const int32_t index = m_CapabilityIndex.load();
  if (!camera || camera->capabilityCount <= 0 || index < 0 || index >= camera->capabilityCount ||
      !camera->capabilities) {
    return nullptr;
  }
  return &camera->capabilities[index];
}

uint32_t QVCallStateMachine::SetVideoCodeStartBitrate(uint16_t width, uint16_t height,
                                                      uint8_t frameRate) {
  // In 64 bits: the product of the largest sizes does not fit a signed 32-bit integer.
  const int64_t product = static_cast<int64_t>(width) * height * frameRate * 2;
  // Twice the pixels per second times 0.07, divided by 1000, with the fraction cut off: 640 x 480
  // at 15 frames gives 9216000, then 645.12, so 645. Even the largest arguments end near 153
  // million, which fits the return type.
  const auto result = static_cast<uint32_t>(static_cast<double>(product) * 0.07 / 1000.0);
  QV_TRACE("SetVideoCodeStartBitrate,ret=%u,tmp=%f", result, static_cast<double>(product));
  return result;
}

// Without a core or service manager the number is 0, and SendCallRequest likewise drops its
// message, so a caller gets no error from either.
uint32_t QVCallStateMachine::GetClientNo() {
  if (!m_pCore || !m_pCore->m_serviceManage) return 0;
  return m_pCore->m_serviceManage->GetNextClientNo();
}

void QVCallStateMachine::SendCallRequest(const QVserviceManage::ServiceMessage& request) {
  if (!m_pCore || !m_pCore->m_serviceManage) return;
  m_pCore->m_serviceManage->PutReqMessage(request);
}

void QVCallStateMachine::InitMedia() {
  // The engines' own results are in the media trace; the call control goes on without them.
  m_MediaLayer.QVML_init_video();
  m_MediaLayer.QVML_init_audio();
}

void QVCallStateMachine::ReadMediaCapabilities() {
  m_AudioCodecCount = m_MediaLayer.QVML_num_of_supported_codecs_audio();
  if (m_AudioCodecCount > 0) {
    // The list is sized before the call because the engine writes straight into its memory. With a
    // count of zero or less the earlier list stays untouched; the video codecs and cameras follow
    // the same rule.
    m_pAudioCodecs.assign(static_cast<size_t>(m_AudioCodecCount), mediaengine::CodecInst{});
    m_MediaLayer.QVML_get_supported_codecs_audio(m_pAudioCodecs.data());
  }
  m_VideoCodecCount = m_MediaLayer.QVML_num_of_supported_codecs_video();
  if (m_VideoCodecCount > 0) {
    m_pVideoCodecs.assign(static_cast<size_t>(m_VideoCodecCount), mediaengine::VideoCodec{});
    m_MediaLayer.QVML_get_supported_codecs_video(m_pVideoCodecs.data());
    for (int32_t j = 0; j < m_VideoCodecCount; ++j) {
      const mediaengine::VideoCodec& codec = m_pVideoCodecs[static_cast<size_t>(j)];
      QV_TRACE(
          "m_videoCodecs,j=%d,plType=%d,codecType=%d,width=%d ,height=%d,maxfps=%d,"
          "startBitrate=%u,minBitrate=%u,maxBitrate=%u\n",
          j, codec.plType, static_cast<int>(codec.codecType), codec.width, codec.height,
          codec.maxFramerate, codec.startBitrate, codec.minBitrate, codec.maxBitrate);
    }
  }
  m_CameraCount = m_MediaLayer.QVML_num_of_capture_devices();
  if (m_CameraCount > 0) {
    m_pCameraInfo.assign(static_cast<size_t>(m_CameraCount), CameraInfo{});
    m_CameraCapabilities.assign(static_cast<size_t>(m_CameraCount), {});
    m_CameraIndex.store(0);
    for (int32_t i = 0; i < m_CameraCount; ++i) {
      CameraInfo& camera = m_pCameraInfo[static_cast<size_t>(i)];
      // One byte less than each buffer is offered, so the last byte of the freshly zeroed entry
      // stays zero and the strlen below finds an end even when the engine fills the rest.
      m_MediaLayer.QVML_get_capture_device(i, camera.name, sizeof camera.name - 1, camera.uniqueId,
                                           sizeof camera.uniqueId - 1);
      const int count = m_MediaLayer.QVML_num_of_capabilities(
          camera.uniqueId, static_cast<int>(std::strlen(camera.uniqueId)));
      camera.index = i;
      camera.capabilityCount = count;
      // A camera without capabilities stays in the list with its count, and
      // GetCurrentCameraCapability returns null for it.
      if (count <= 0) continue;
      m_CapabilityIndex.store(0);
      auto& capabilities = m_CameraCapabilities[static_cast<size_t>(i)];
      capabilities.assign(static_cast<size_t>(count), CameraCapability{});
      // A borrowed pointer: the memory belongs to m_CameraCapabilities, so that inner list must
      // not be resized or reassigned while the camera entry is in use.
      camera.capabilities = capabilities.data();
      for (int j = 0; j < count; ++j) {
        QVMediaCaptureCapability read;
        m_MediaLayer.QVML_get_capture_capability(
            camera.uniqueId, static_cast<int>(std::strlen(camera.uniqueId)), j, read);
        CameraCapability& entry = capabilities[static_cast<size_t>(j)];
        entry.width = static_cast<int32_t>(read.width);
        entry.height = static_cast<int32_t>(read.height);
        entry.maxfps = static_cast<int32_t>(read.maxfps);
        QV_TRACE("CameraInfo  index=%d,name=%s,CapabilityIndex=%d,width=%d,height=%d,maxfps=%d", i,
                 camera.name, j, entry.width, entry.height, entry.maxfps);
      }
    }
    // The starting frame rate comes from the first capability of camera 0, matching the two
    // indexes set to 0 above. The count is tested because that camera may have none.
    if (m_pCameraInfo[0].capabilityCount > 0)
      m_CameraFps.store(m_pCameraInfo[0].capabilities[0].maxfps);
  }
  // Audio-processing defaults: echo cancellation for phones, strongest noise suppression, no
  // gain control.
  setAudioConfigEnabled(1, true, mediaengine::kEcAecm);
  setAudioConfigEnabled(2, true, mediaengine::kNsVeryHighSuppression);
  setAudioConfigEnabled(0, false, mediaengine::kAgcAdaptiveDigital);
}
