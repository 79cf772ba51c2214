#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/QVWakeupPipe.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/FSM/fsmservice.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/common.h"

class QVCore;

// What call operations answer while their part of the call control is not built yet. Not an
// error code of the client API.
constexpr int kCallOperationNotBuilt = -22;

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

  // Media, per-call settings and conferences: not built yet.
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
  int setVideoConferenceAddr(const char* ip) override;
  int setVideoConferenceLocalNamePrefix(const char* prefix) override;
  int requestMemberVideo(const char* conferenceNo, const char* confPasswd, const char* sipNo,
                         void* videoWindow, int32_t port) override;
  int stopMemberVideo(const char* conferenceNo, const char* confPasswd,
                      const char* sipNo) override;
  int releaseVideoConference() override;

 protected:
  // Hands a message a session or the service sends to the call-signalling layer. That layer is
  // not built yet: the message is only logged.
  virtual int SendCallSignalling(const CallMsg& message);
  // The client's onCallReleased through the core's callback table.
  void ReportCallReleased(const std::string& callId, int32_t reason);

 private:
  struct CallTimer {
    uint64_t id;
    std::string callId;
    uint64_t due;  // ms since 1970 on the process clock
  };

  void StopEventThread();

  std::atomic<int32_t> m_IsProcessing{PROCESS_STATUS_STOP};  // the thread's PROCESS_STATUS_*
  QVCore* m_pCore;  // not owned; may be null (then nothing is reported)
  bool m_Prepared = false;
  QVThread m_EventThread{};

  std::string m_LocalIP;
  std::string m_SelfSipNo;
  std::string m_SelfAccount;
  std::string m_PeerInviteUserData;  // user data of the last received invite

  std::map<uint32_t, std::string> m_MsgNameMap;  // filled at start, read-only afterwards
  CFsmScript m_CallScript;
  const CScriptTable* m_pCallMachine = nullptr;

  // Lock order: m_ConferenceMutex -> m_TimerMutex -> m_WakeupMutex. m_QueueMutex and
  // m_SessionMutex are never held with another lock; no lock is held while dispatching.
  std::mutex m_ConferenceMutex;  // conference tables (not built yet)
  std::mutex m_TimerMutex;       // m_Timers
  std::mutex m_WakeupMutex;      // writes to the wake-up pipe
  std::mutex m_QueueMutex;       // m_MsgQueue
  std::mutex m_SessionMutex;     // the session table, for readers off the event thread

  std::deque<CallMsg> m_MsgQueue;
  std::vector<CallTimer> m_Timers;  // latest due first: the back is due soonest
  std::map<std::string, std::unique_ptr<QVcallsession>> m_SessionMap;
  std::atomic<QVcallsession*> m_pCurrentSession{nullptr};
  QVWakeupPipe m_CallWake{"tool_call"};
};
