#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/QVMediaLayer.h"
#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/QVWakeupPipe.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/FSM/fsmservice.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/common.h"

class QVCore;
class SdpMedia;
class SdpSession;

// Result codes of the call operations.
constexpr int kCallNoSession = 171500;       // no call with that call id, or no text given
constexpr int kCallHasNoVideo = 171005;      // the call carries no video
constexpr int kCallBadUserDataType = 171503;
// A reason the peer gave for refusing, as the client hears it: 175000 + reason.
constexpr int32_t kCallRefuseReasonBase = 175000;

// Codec numbers of the codec switches.
enum CallCodecNumber : int32_t {
  kCallCodecILBC = 0,
  kCallCodecG729 = 1,
  kCallCodecPCMU = 2,
  kCallCodecPCMA = 3,
  kCallCodecH264 = 4,
  kCallCodecSILK8K = 5,
  kCallCodecAMR = 6,
  kCallCodecVP8 = 7,
  kCallCodecSILK16K = 8,
};

// Kinds of local RTP port AllocateLocalPort hands out.
enum CallPortKind : int32_t { kCallPortAny = 0, kCallPortAudio = 1, kCallPortVideo = 2 };

// The one object that runs every call of the client. Everything that changes a call is posted
// to its queue and handled on its event thread, one message at a time: the thread takes the due
// timers first, then drains the queue, and hands each message to the call session of its call
// id through the "Common" script.
//
// Threads: any thread may post, start and stop timers and release all calls; only the event
// thread dispatches, runs the session handlers and creates or deletes sessions. No lock is held
// while a message is dispatched.
class QVCallStateMachine : public QVCallControl, public fsm::CFsmService<CallMsg, QVcallsession> {
 public:
  explicit QVCallStateMachine(QVCore* core);
  // Stops the event thread and joins it; pending messages, timers and calls are dropped.
  ~QVCallStateMachine() override;

  // The factory the core registers for its call-control seam.
  static std::unique_ptr<QVCallControl> create(QVCore& core);
  // The machine of the process (the last one constructed and not yet destroyed), or null.
  static QVCallStateMachine* current();

  // FSM service.
  QVcallsession* PrehandleMessage(const CallMsg& message) override;
  void CheckSessionEnd(QVcallsession* session) override;
  bool OnUnexpectedEvent(const CallMsg& message) override;
  void BuildCallScript() override;

  // Start: builds the script and the name table, then starts the event thread. Once.
  int RunCallStateMachine() override;
  // The start without the thread, for a driver that runs the passes itself. Once.
  void PrepareCallStateMachine();

  // Queue and event thread.
  void PostCallMsg(const CallMsg& message);
  void PostCallEvent(const char* callId, int32_t messageId) override;
  void WakeUpEventThread();
  // 0 when a due timer became the message; 1 otherwise. *pending tells whether any timer waits.
  int GetTimerMessage(CallMsg& message, bool* pending);
  // 0 when the queue's front became the message; 1 when the queue is empty.
  int GetCallMessage(CallMsg& message);
  // Dispatches every due timer, then every queued message (also those posted meanwhile).
  // Whether timers are still pending.
  bool DispatchPending();
  // One pass of the event thread: DispatchPending, then the wait.
  void CallEventProcessTherad();
  static void* DoCallEventProcessTherad(void* machine);
  int32_t ProcessingStatus() const { return m_IsProcessing.load(); }
  // Ends the event thread (its status becomes PROCESS_STATUS_OVER); the next pushed call event
  // starts it again. Waits for it.
  void StopEventThread();
  void ReleaseAllCalls() override;

  // Call timers: expiry comes as CallSessionTimer_Expired for the call id. Ids count 1, 2, 3...
  // for the life of the process.
  uint64_t StartTimer(const std::string& callId, int32_t intervalMs);
  void StopTimer(uint64_t timerId);
  size_t PendingTimerCount();

  // Sessions. Only the event thread adds and deletes.
  QVcallsession* FindSession(const std::string& callId);
  void AddSession(const std::string& callId, std::unique_ptr<QVcallsession> session);
  void DeleteSession(const std::string& callId);
  QVcallsession* GetCurrentSession() { return m_pCurrentSession.load(); }
  static uint32_f NextSessionID();

  // The log name of a message id; valid until this thread's next lookup.
  const char* GetMsgName(uint32_f msgId);

  // Operations no client API function reaches: the client's reject arrives as releaseCall.
  int rejectCall(const char* callId);
  int cancelCall(const char* callId);

  // Settings the core hands down.
  int setMediaTrace(bool on, const char* file, QVTraceLineCallback callback) override;
  void setNetworkType(int32_t type) override;
  void setLocalIP(const char* ip) override;
  void setSelfSipNo(const char* sipNo) override;
  void setSelfAccount(const char* account) override;

  // Calls.
  std::string GenerateCallID() override;
  int makeCall(const char* callId, int32_t callType, const char* called) override;
  int acceptCall(const char* callId, int32_t type) override;
  int alertingCall(const char* callId) override;
  int releaseCall(const char* callId, int32_t reason) override;
  int TcpProtolBufEventReport(const uint8_t* frame, int32_t length) override;

  // Media and per-call settings (QVCallStateMachine_media.cpp, _settings.cpp).
  int setVideoView(void* view, void* localView) override;
  int getCameraInfo(CameraInfo** cameras) override;
  int selectCamera(int32_t cameraIndex, int32_t capabilityIndex, int32_t fps, int32_t rotate,
                   bool force) override;
  const char* getCurrentCall() override;
  bool getRecordingStatus() override;
  int setLoudSpeakerStatus(bool on) override;
  bool getLoudSpeakerStatus() override;
  int setMute(bool on) override;
  bool getMuteStatus() override;
  int setLocalCamera(const char* callId, bool on) override;
  int setAudioConfigEnabled(int32_t type, bool enabled, int32_t mode) override;
  int getAudioConfigEnabled(int32_t type, bool* enabled, int32_t* mode) override;
  int setCodecEnabled(int32_t codec, bool enabled) override;
  bool getCodecEnabled(int32_t codec) override;
  int setCodecNack(bool audio, bool video) override;
  int getCallStatistics(const char* callId, bool isVideo, MediaStatisticsInfo* statistics) override;
  void setVideoBitRates(int32_t bitrate) override;
  int getNetworkStatistic(const char* callId, int64_t* duration, int64_t* sendTotalSim,
                          int64_t* recvTotalSim, int64_t* sendTotalWifi,
                          int64_t* recvTotalWifi) override;
  void setAudioVadFlag(bool flag) override;
  int setUserData(int32_t type, const char* data) override;
  int getUserData(int32_t type, char* buffer, int32_t size) override;
  int sendDTMF(const char* callId, char digit) override;
  int requestSwitchCallMediaType(const char* callId, int32_t video) override;
  int responseSwitchCallMediaType(const char* callId, int32_t video) override;
  int resetVideoView(const char* callId, void* remoteView, void* localView);
  int getCodecNack(bool* audio, bool* video);

  // Video conference: not built yet.
  int setVideoConferenceAddr(const char* ip) override;
  int setVideoConferenceLocalNamePrefix(const char* prefix) override;
  int requestMemberVideo(const char* conferenceNo, const char* confPasswd, const char* sipNo,
                         void* videoWindow, int32_t port) override;
  int stopMemberVideo(const char* conferenceNo, const char* confPasswd,
                      const char* sipNo) override;
  int releaseVideoConference() override;
  // Shows a member's video in another view (no caller in the client API).
  int resetVideoConfWindow(const char* sipNo, void* window);
  // The conference server's answer for a member channel (from MediaEventThread).
  void CallEvt_VideoConference(int channel, int status, int payloadType);
  // Removes members whose request timed out (more than 5 s) or was refused, and reports them.
  // The event thread runs it on every pass while timers are pending.
  void SweepConferenceMemberVideo();

  // Reports to the client through the core's callback table (call slots 64-74); each does
  // nothing for an empty slot or without a core.
  void ReportIncomingCall(int32_t callType, const std::string& callId, const std::string& number);
  void ReportCallProceeding(const std::string& callId);
  void ReportCallAlerting(const std::string& callId);
  void ReportCallAnswered(const std::string& callId);
  void ReportCallReleased(const std::string& callId);  // reason 0
  // Reasons 1-999 (the peer's refuse status) reach the client as 175000 + reason.
  void ReportCallReleasedWithReason(const std::string& callId, int32_t reason);
  void ReportSwitchCallMediaTypeRequest(const std::string& callId, int32_t mediaType);
  void ReportSwitchCallMediaTypeResponse(const std::string& callId, int32_t mediaType);

  // The media engine's callbacks: plain functions that find the machine through current() and
  // answer 0 at once. DTMF and packet time-out are handled on the engine's thread; a remote
  // video size and a conference answer move to a short-lived thread of their own.
  static int dtmf_received_cb(int channel, char digit);
  static int media_packet_timeout_cb(int channel);
  static int video_size_cb(int width, int height, int channel);
  static int video_conference_cb(int channel, int status, int payloadType);
  static void* MediaEventThread(void* record);

  // Local RTP ports: 7078 (audio) and 9078 (video) while no call holds them, else the next even
  // number from 9082 up that is neither.
  uint16_t AllocateLocalPort(int32_t kind);
  // Binds a member-video channel to the next local port pair it can take; the RTP port, or 0.
  uint16_t BindConferenceChannel(int channel);

  // What the engines offered at start.
  const mediaengine::CodecInst* FindAudioCodec(int32_t payloadType) const;

  // Descriptions this side builds into an empty SdpSession (media mask: 1 audio, 0x10 video).
  // The offer of a new call: this side's codecs that the session has switched on and the engine
  // has, with telephone events on 106 (or the peer's number), and the video codecs.
  void BuildOfferSdp(SdpSession& sdp, int mediaMask, const QVcallsession& session) const;
  // The answer to the peer's offer (collected by DecodeSdpToSession): one audio codec, this
  // side's first preference that the peer offers and the engine has, and one video codec; writes
  // the chosen payload numbers and NACK agreements into the session. False when the call has
  // neither audio nor video, or no audio or video codec is shared (what was built stays).
  bool BuilderSdpResponse(SdpSession& sdp, int mediaMask, QVcallsession& session) const;
  // The re-offer of a talking call that asks for video (media type 1) or voice only (0): the
  // negotiated codecs; video is refused with port 0 and inactive for voice.
  void BuildSwitchMediaOfferSdp(SdpSession& sdp, int mediaType, const QVcallsession& session) const;
  // The answer to the peer's switch re-offer: the negotiated codecs under the peer's payload
  // numbers. False only when the call has neither audio nor video.
  bool BuilderTalkingSwitchCallMediaSdpResponse(SdpSession& sdp, int mediaType, const QVcallsession& session) const;
  // Origin, session name and connection of every description this side builds.
  void BuildSdpSessionLevel(SdpSession& sdp, const std::string& connectionAddress) const;

  // Reads the peer's description into the session: on the calling side the answer (the codecs
  // the call uses), on the called side the offer (every codec offered, for the answer to choose
  // from); on both the peer's addresses, ports, hold state and video payload numbers. Never
  // fails on the description's content; false only for a null session.
  bool DecodeSdpToSession(const SdpSession& sdp, QVcallsession* session) const;
  // The peer's video decision in a switch (0 voice: video port 0 or inactive; 1 video), into
  // m_SwitchResponseType on the calling side, m_SwitchRequestType on the called side.
  bool DecodeSdpVideoDirection(const SdpSession& sdp, QVcallsession* session) const;
  // Queries on a received description. Payload numbers outside RTP's 0..127 count as absent.
  static bool GetRemoteAddress(const SdpSession& sdp, std::string& address);
  static bool GetRemoteAudioMedia(const SdpSession& sdp, int& port, const std::vector<int>*& formats, bool& hold);
  static bool GetRemoteVideoMedia(const SdpSession& sdp, int& port, const std::vector<int>*& formats,
                                  std::string& address);
  // The payload number of the first rtpmap with exactly that name in a media the peer takes; 0 none.
  static int GetRemotePayloadByName(const SdpSession& sdp, const char* name);
  static bool IsPayloadListed(const std::vector<int>* formats, int payload);
  // kind: 1 audio, 2 video.
  static bool IsRemoteNackEnabled(const SdpSession& sdp, int payload, int kind);
  static bool HasRemoteDirection(const SdpSession& sdp, int kind, const char* direction);
  const mediaengine::VideoCodec* FindVideoCodec(int32_t payloadType) const;
  // The machine's own entry: the media start writes the capture size and bit rates into it.
  mediaengine::VideoCodec* FindVideoCodecEntry(int32_t payloadType);
  CameraInfo* GetCurrentCameraInfo();
  CameraCapability* GetCurrentCameraCapability();
  // kbit/s: width x height x fps x 2 x 0.07 / 1000 (640x480@15 gives 645).
  uint32_t SetVideoCodeStartBitrate(uint16_t width, uint16_t height, uint8_t frameRate);

  // The service manager's bridges for sent call events; 0 / nothing without a service manager.
  uint32_t GetClientNo();
  void SendCallRequest(const QVserviceManage::ServiceMessage& request);

  // Hands a message a session or the machine sends to the call-signalling layer, whose request
  // goes to the service manager.
  virtual int SendCallSignalling(const CallMsg& message);

  QVMediaLayer* GetMediaLayer() { return &m_MediaLayer; }
  QVCore* GetCore() const { return m_pCore; }

  // Media switches, read by the sessions when they are created and when audio starts.
  // Written by client threads, read by the event thread: single words, no lock.
  std::atomic<bool> m_bVadFlag{false};
  std::atomic<bool> m_bCodecPCMU{true};
  std::atomic<bool> m_bCodecPCMA{true};
  std::atomic<bool> m_bCodecG729{true};
  std::atomic<bool> m_bCodecSILK8K{true};
  std::atomic<bool> m_bCodecSpare{false};
  std::atomic<bool> m_bCodecSILK16K{true};
  std::atomic<bool> m_bCodecILBC{true};
  std::atomic<bool> m_bCodecAMR{false};
  std::atomic<bool> m_bCodecH264{true};
  std::atomic<bool> m_bCodecVP8{true};
  std::atomic<bool> m_bAUDIO_RTCP_NACK{true};
  std::atomic<bool> m_bVIDEO_RTCP_NACK{true};
  std::atomic<int32_t> m_VideoBitRates{0};
  std::atomic<void*> m_pRemoteView{nullptr};
  std::atomic<void*> m_pLocalView{nullptr};
  // The user data every outgoing invite carries (setUserData type 2).
  std::string InviteUserData();

 private:
  void WaitUntilHandled();
  // The sessions' media procedures read the camera, network and codec tables directly.
  friend class QVcallsession;

  struct CallTimer {
    uint64_t id;
    std::string callId;
    uint64_t due;  // ms since 1970 on the process clock
  };

  // Starts the event thread again when it has ended (not once the machine is going away).
  void RestartEventThreadIfOver();
  // The two sides of DecodeSdpToSession.
  static void DecodeAnswerAudio(const SdpSession& sdp, const std::vector<int>* formats, QVcallsession& session);
  static void DecodeAnswerVideo(const SdpSession& sdp, int port, QVcallsession& session);
  static void DecodeOfferAudio(const SdpSession& sdp, const std::vector<int>* formats, QVcallsession& session);
  static void DecodeOfferVideo(const SdpSession& sdp, int port, const std::vector<int>* formats,
                               QVcallsession& session);
  static void CollectOfferedCodecs(const SdpSession& sdp, const SdpMedia& media, QVcallsession& session);
  // Engines, codec and camera lists, audio-processing defaults (the media half of the start).
  void InitMedia();
  void ReadMediaCapabilities();
  // The call id of the session whose audio channel is the given one: the current call first,
  // then the table in call-id order. False when none has it.
  bool CallIdOfAudioChannel(int channel, std::string* callId);
  // Runs work on the call's session under the session lock (so the event thread cannot delete
  // it meanwhile); false when there is no such call. Work must not take the session lock.
  template <class Work>
  bool WithSession(const std::string& callId, Work work) {
    std::lock_guard guard(m_SessionMutex);
    auto found = m_SessionMap.find(callId);
    if (found == m_SessionMap.end()) return false;
    work(*found->second);
    return true;
  }
  void OnDtmfReceived(int channel, char digit);
  void OnMediaPacketTimeout(int channel);
  void OnRemoteVideoSize(int channel, int width, int height);
  void OnVideoConferenceAnswer(int channel, int status, int payloadType);
  void StartMediaEvent(int kind, int channel, int a, int b);

  std::atomic<int32_t> m_IsProcessing{PROCESS_STATUS_STOP};  // the thread's PROCESS_STATUS_*
  QVCore* m_pCore;  // not owned; may be null (then nothing is reported)
  bool m_Prepared = false;
  std::mutex m_EventThreadMutex;  // m_EventThread and m_Closing: stop and restart
  QVThread m_EventThread{};
  bool m_Closing = false;  // the destructor runs: no restart

  std::string m_LocalIP;
  std::string m_SelfSipNo;
  std::string m_SelfAccount;
  std::mutex m_UserDataMutex;         // the two user-data texts
  std::string m_InviteUserData;
  std::string m_PeerInviteUserData;  // user data of the last received invite
  std::atomic<uint32_t> m_CallIDCounter{0};
  bool m_bWifi = false;

  QVMediaLayer m_MediaLayer;
  std::vector<mediaengine::CodecInst> m_pAudioCodecs;
  int32_t m_AudioCodecCount = 0;
  std::vector<mediaengine::VideoCodec> m_pVideoCodecs;
  int32_t m_VideoCodecCount = 0;
  std::vector<CameraInfo> m_pCameraInfo;
  std::vector<std::vector<CameraCapability>> m_CameraCapabilities;  // per camera record
  int32_t m_CameraCount = 0;
  std::atomic<int32_t> m_LocalPort{9080};

  // Camera and audio-processing settings.
  std::atomic<int32_t> m_CameraRotation{-1};  // -1 the device's orientation, else degrees
  std::atomic<int32_t> m_CameraIndex{-1};
  std::atomic<int32_t> m_CapabilityIndex{-1};
  std::atomic<int32_t> m_CameraFps{-1};
  std::atomic<bool> m_bAgcEnabled{false};
  std::atomic<bool> m_bEcEnabled{false};
  std::atomic<bool> m_bNsEnabled{false};
  std::atomic<int32_t> m_AgcMode{0};
  std::atomic<int32_t> m_EcMode{0};
  std::atomic<int32_t> m_NsMode{0};

  // Media-event threads still running; the destructor waits for them.
  std::atomic<int32_t> m_MediaEventThreads{0};

  std::map<uint32_t, std::string> m_MsgNameMap;  // filled at start, read-only afterwards
  CFsmScript m_CallScript;
  const CScriptTable* m_pCallMachine = nullptr;

  // Lock order: m_ConferenceMutex -> m_TimerMutex -> m_WakeupMutex; m_EventThreadMutex ->
  // m_WakeupMutex. m_QueueMutex and m_SessionMutex are never held with another lock; no lock is
  // held while dispatching.
  std::mutex m_ConferenceMutex;  // the conference tables and texts below
  std::mutex m_TimerMutex;       // m_Timers
  std::mutex m_WakeupMutex;      // writes to the wake-up pipe
  std::mutex m_QueueMutex;       // m_MsgQueue
  std::mutex m_SessionMutex;     // the session table, for readers off the event thread

  // One member's video of a video conference: a video channel of its own toward the server.
  struct ConferenceMemberVideo {
    std::string sipNo;
    int localPort = 0;  // RTCP is this plus 1
    void* window = nullptr;
    int pending = 0;    // 1 from a request until its answer
    int64_t requestTime = 0;  // seconds
    int status = -1;    // -1 no answer (or timed out), else the server's status
    int conference_state = 0;  // 0 new, 1 requested, 2 refused, 3 rendered
    int serverPort = 0;
    uint64_t timerId = 0;
  };
  // The member-video request or cancel text (request type '1', '3' or '0'); empty when the
  // texts do not fit the 512-byte request.
  std::string BuildConferenceRequest(const std::string& conferenceNo, const std::string& sipNo,
                                     const std::string& password, char requestType) const;
  // Stops rendering and receiving, deletes the channel (under m_ConferenceMutex).
  void TearDownMemberVideo(int channel, ConferenceMemberVideo& member);
  void ReportConferenceMemberVideo(const std::string& sipNo, int reason);

  bool m_HasVideoConferenceAddr = false;
  std::string m_pVideoConferenceAddr;
  std::string m_LocalNamePrefix;
  std::string m_ConferenceNo;
  std::string m_ConfPasswd;
  std::map<int, std::unique_ptr<ConferenceMemberVideo>> videoConferenceM;
  std::map<std::string, int> videoConferencePairSipChannel;

  std::deque<CallMsg> m_MsgQueue;
  uint64_t m_PostedCount = 0;   // under m_QueueMutex, like the two below
  uint64_t m_HandledCount = 0;
  std::condition_variable m_MessageHandled;
  std::vector<CallTimer> m_Timers;  // latest due first: the back is due soonest
  std::map<std::string, std::unique_ptr<QVcallsession>> m_SessionMap;
  std::atomic<QVcallsession*> m_pCurrentSession{nullptr};
  QVWakeupPipe m_CallWake{"tool_call"};
};
