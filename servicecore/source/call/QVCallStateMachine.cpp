/*
 * Runs the client's calls on one event thread that is fed by a timer list and a message queue.
 * Posting a message or starting a timer wakes the thread. A pass then turns due timers into expiry
 * messages, drains the queue and gives each message to ProcessMessage, which finds or creates the
 * call's session, lets it take one step and deletes it once it is in its end state.
 * PrepareCallStateMachine has to come before any dispatch, because new sessions need the script's
 * machine.
 */
#include "servicecore/source/call/QVCallStateMachine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/base/clock.h"
#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/servicecore.h"
#include "servicecore/source/servicecore_trace.h"

namespace {

std::atomic<QVCallStateMachine*> g_currentCallStateMachine{nullptr};
// Raised before use, so the first timer gets id 1 and 0 is not handed out.
std::atomic<uint64_t> g_callTimerIdCounter{0};
std::atomic<uint32_f> g_callSessionIdCounter{1};

// The longest wait of an idle event thread, and its pause between passes while timers wait.
constexpr int32_t kCallIdleWaitSeconds = 86400;
constexpr double kReleaseWaitSeconds = 1.0;
constexpr int32_t kCallTimerPollMicroseconds = 100000;
// Pause after a failed wait, so that repeated failures do not turn the event loop into a busy
// loop.
constexpr int32_t kCallWaitFailedMicroseconds = 1000000;

}  // namespace

QVCallStateMachine::QVCallStateMachine(QVCore* core) : m_pCore(core) {
  g_currentCallStateMachine.store(this);
}

QVCallStateMachine::~QVCallStateMachine() {
  {
    // Set under the thread mutex before the stop, so that a call event arriving later cannot start
    // the thread again.
    std::lock_guard guard(m_EventThreadMutex);
    m_Closing = true;
  }
  StopEventThread();
  QVCallStateMachine* self = this;
  // Clears the global pointer only while it still names this object; a machine constructed later
  // has taken it over and keeps it.
  g_currentCallStateMachine.compare_exchange_strong(self, nullptr);
  // A media event's thread uses the machine until it ends.
  while (m_MediaEventThreads.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  m_pCurrentSession.store(nullptr);
  // Sessions stop their timers as they go: they go before the timer table.
  std::map<std::string, std::unique_ptr<QVcallsession>> sessions;
  {
    // Swapped out under the lock but destroyed after it: a session stops its timers as it goes,
    // which takes the timer mutex, and the session mutex is not to be held with another.
    std::lock_guard guard(m_SessionMutex);
    sessions.swap(m_SessionMap);
  }
  sessions.clear();
  m_MediaLayer.QVML_uninit_audio();
  m_MediaLayer.QVML_uninit_video();
}

std::unique_ptr<QVCallControl> QVCallStateMachine::create(QVCore& core) {
  return std::make_unique<QVCallStateMachine>(&core);
}

QVCallStateMachine* QVCallStateMachine::current() { return g_currentCallStateMachine.load(); }

void QVCallStateMachine::BuildCallScript() {
  BuildCallMachine(m_CallScript);
  // Null when the script has no machine of that name. The script stays the owner, so it must
  // outlive the sessions that are handed this pointer.
  m_pCallMachine = m_CallScript.GetStateMachine(kCallMachineName);
}

void QVCallStateMachine::PrepareCallStateMachine() {
  if (m_Prepared) return;
  m_Prepared = true;
  QV_TRACE("------> Run CallStateMachine Success \n");
  BuildCallScript();
  // The table is complete before the event thread starts, which lets GetMsgName read it without a
  // lock.
  for (const CallMsgNameRow& row : kCallMsgNames) m_MsgNameMap.emplace(row.id, row.name);
  InitMedia();
  m_CallIDCounter.store(0);
  m_LocalPort.store(9080);
  ReadMediaCapabilities();
}

int QVCallStateMachine::RunCallStateMachine() {
  // After a driver's own PrepareCallStateMachine this returns 0 and starts no thread.
  if (m_Prepared) return 0;
  PrepareCallStateMachine();
  std::lock_guard guard(m_EventThreadMutex);
  // Set before the thread exists, because its loop ends on PROCESS_STATUS_STOP, which is also the
  // initial value.
  m_IsProcessing.store(PROCESS_STATUS_RUNNING);
  m_EventThread = CreateWorkerThread(this, &QVCallStateMachine::DoCallEventProcessTherad, 0);
  return 0;
}

// Holds the thread mutex through the join, so a restart cannot slip in between. The status changes
// before the wake-up; the other way round, the thread could wake, find itself still running and go
// back to a wait of up to a day. It must not be called on the event thread, which would wait for
// itself. A second call finds the empty handle and returns.
void QVCallStateMachine::StopEventThread() {
  std::lock_guard guard(m_EventThreadMutex);
  if (!m_EventThread) return;
  m_IsProcessing.store(PROCESS_STATUS_STOP);
  WakeUpEventThread();
  JoinWorkerThread(m_EventThread);
  m_EventThread = QVThread{};
}

void QVCallStateMachine::RestartEventThreadIfOver() {
  std::lock_guard guard(m_EventThreadMutex);
  // A machine that was never started still has PROCESS_STATUS_STOP and is left alone, as is a
  // running one.
  if (m_Closing || m_IsProcessing.load() != PROCESS_STATUS_OVER) return;
  QV_TRACE("TcpProtolBufEventReport, CreateWorkerThread\n");
  // The ended thread has only its last log line left: collect it before starting the next.
  JoinWorkerThread(m_EventThread);
  m_IsProcessing.store(PROCESS_STATUS_RUNNING);
  m_EventThread = CreateWorkerThread(this, &QVCallStateMachine::DoCallEventProcessTherad, 0);
}

void QVCallStateMachine::PostCallMsg(const CallMsg& message) {
  {
    std::lock_guard guard(m_QueueMutex);
    m_MsgQueue.push_back(message);
    ++m_PostedCount;
  }
  // Comes after the push, so the woken thread finds the message, and after the queue mutex is
  // released, so the two mutexes are not nested.
  WakeUpEventThread();
}

void QVCallStateMachine::PostCallEvent(const char* callId, int32_t messageId) {
  // The step through uint32_t keeps a negative id within 32 bits: -1 becomes 4294967295, not the
  // 64-bit all-ones value.
  CallMsg message(static_cast<uint32_f>(static_cast<uint32_t>(messageId)), 0);
  message.m_CallID = callId ? callId : "";
  PostCallMsg(message);
}

void QVCallStateMachine::WakeUpEventThread() {
  std::lock_guard guard(m_WakeupMutex);
  m_CallWake.wake();
}

int QVCallStateMachine::GetTimerMessage(CallMsg& message, bool* pending) {
  std::lock_guard guard(m_TimerMutex);
  if (m_Timers.empty()) {
    *pending = false;
    QV_TRACE("GetTimerMessage empty\n");
    return 1;
  }
  *pending = true;
  const uint64_t now = GetTimeOfDayMs();
  const CallTimer& soonest = m_Timers.back();
  // The comparison is strict: a timer due at 1000 ms is not delivered at 1000, but from 1001 on.
  if (!(soonest.due < now)) {
    QV_TRACE("GetTimerMessage failed\n");
    return 1;
  }
  message.SetMsgID(CallSessionTimer_Expired);
  message.m_CallID = soonest.callId;
  QV_TRACE("<%-64s>GetTimerMessage success:time=%ld,curTime=%ld\n", soonest.callId.c_str(),
           static_cast<long>(soonest.due), static_cast<long>(now));
  // Removed last, because soonest refers to this entry.
  m_Timers.pop_back();
  return 0;
}

int QVCallStateMachine::GetCallMessage(CallMsg& message) {
  std::lock_guard guard(m_QueueMutex);
  if (m_MsgQueue.empty()) return 1;
  message = m_MsgQueue.front();
  m_MsgQueue.pop_front();
  return 0;
}

// The result comes from the last timer check, made before the queue is drained. A timer started by
// a queued message is not in it and depends on StartTimer's wake-up to cut the next wait short.
bool QVCallStateMachine::DispatchPending() {
  bool timersPending = false;
  {
    CallMsg timerMessage(0, 0);
    while (GetTimerMessage(timerMessage, &timersPending) == 0) {
      ProcessMessage(timerMessage);
      QV_TRACE("CallEventProcessTherad GetTimerMessage not empty\n");
    }
  }
  for (;;) {
    // A fresh message each time: nothing of the last one may leak into the next.
    CallMsg message(0, 0);
    if (GetCallMessage(message) != 0) break;
    ProcessMessage(message);
    {
      // Counted only after the message has been processed, because WaitUntilHandled takes the
      // count to mean that the work is done.
      std::lock_guard guard(m_QueueMutex);
      ++m_HandledCount;
    }
    m_MessageHandled.notify_all();
    QV_TRACE("CallEventProcessTherad not empty\n");
  }
  QV_TRACE("CallEventProcessTherad empty\n");
  return timersPending;
}

void QVCallStateMachine::CallEventProcessTherad() {
  // While timers wait, the pass repeats about every 100 ms instead of working out the time to the
  // next one, so an expiry can come about that much late.
  if (DispatchPending()) {
    SweepConferenceMemberVideo();
    // Waits on the wake-up pipe rather than sleeping, so that a stop request ends the pause.
    m_CallWake.wait(0, kCallTimerPollMicroseconds);
    QV_TRACE("CallEventProcessTherad,my_sleep\n");
    return;
  }
  QV_TRACE("CallEventProcessTherad,tool_select_timeout_call,begin\n");
  if (m_CallWake.wait(kCallIdleWaitSeconds, 0) < 0) SleepMicroseconds(kCallWaitFailedMicroseconds);
  QV_TRACE("CallEventProcessTherad,tool_select_timeout_call,out\n");
}

// The stop request is read only between passes, so a pass under way still drains the queue before
// the thread ends.
void* QVCallStateMachine::DoCallEventProcessTherad(void* argument) {
  auto* machine = static_cast<QVCallStateMachine*>(argument);
  while (machine->m_IsProcessing.load() != PROCESS_STATUS_STOP) machine->CallEventProcessTherad();
  machine->m_IsProcessing.store(PROCESS_STATUS_OVER);
  QV_TRACE("DoCallEventProcessTherad m_IsProcessing=PROCESS_STATUS_OVER\n");
  return nullptr;
}

// The hang-ups must leave before the caller logs out: waits until the event thread has handled
// everything posted so far, at most a second. The clock may be a test's, which moves only when
// the test moves it, so a real-time bound keeps this from waiting for good.
void QVCallStateMachine::WaitUntilHandled() {
  auto& clock = foundation::clock();
  const double deadline = clock.now() + kReleaseWaitSeconds;
  const auto realDeadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(kReleaseWaitSeconds);
  std::unique_lock lock(m_QueueMutex);
  // Fixed at entry, so that later posts do not lengthen the wait: with 7 posted and 5 handled, it
  // waits for two more, whatever follows.
  const uint64_t target = m_PostedCount;
  while (m_HandledCount < target && m_IsProcessing.load() == PROCESS_STATUS_RUNNING &&
         clock.now() < deadline && std::chrono::steady_clock::now() < realDeadline) {
    // Wakes at least every 10 ms to test the limits again, since nothing signals this condition
    // when a clock passes its deadline or the thread's status changes.
    m_MessageHandled.wait_for(lock, std::chrono::milliseconds(10));
  }
}

// Hangs up through the queue, so that the sessions handle it on the event thread. The call ids are
// copied first because posting takes other mutexes, which must not happen under the session mutex.
// The timers are dropped last, even when the wait ran out.
void QVCallStateMachine::ReleaseAllCalls() {
  releaseVideoConference();
  std::vector<std::string> callIds;
  {
    std::lock_guard guard(m_SessionMutex);
    for (const auto& entry : m_SessionMap) callIds.push_back(entry.second->m_CallID);
  }
  if (!callIds.empty()) {
    for (const std::string& callId : callIds) {
      CallMsg bye(CallMsg_User_BYE, 0);
      bye.m_CallID = callId;
      PostCallMsg(bye);
    }
    WaitUntilHandled();
  }
  std::lock_guard guard(m_TimerMutex);
  m_Timers.clear();
}

uint64_t QVCallStateMachine::StartTimer(const std::string& callId, int32_t intervalMs) {
  uint64_t now = 0;
  uint64_t due = 0;
  uint64_t id = 0;
  {
    std::lock_guard guard(m_TimerMutex);
    now = GetTimeOfDayMs();
    // A negative interval keeps its sign through int64_t and wraps to a subtraction: -5 at 1000
    // gives 995, which is due at the next check.
    due = now + static_cast<uint64_t>(static_cast<int64_t>(intervalMs));
    id = ++g_callTimerIdCounter;
    // Latest first; a timer due with others goes behind them, so equal times fire in start order.
    auto at = std::find_if(m_Timers.begin(), m_Timers.end(),
                           [due](const CallTimer& timer) { return timer.due <= due; });
    // With timers due at 900, 500 and 300, a new one for 500 lands right after 900. Timers are
    // taken from the back, so the older 500 still fires before it.
    m_Timers.insert(at, CallTimer{id, callId, due});
  }
  QV_TRACE("<%-64s>StartTimer:timerID=%d,time=%ld,curTime=%ld\n", callId.c_str(),
           static_cast<int>(id), static_cast<long>(due), static_cast<long>(now));
  // An idle event thread may be in its day-long wait, which takes no account of the new timer.
  WakeUpEventThread();
  return id;
}

// Removes a timer that has not fired yet. An expiry that GetTimerMessage has already taken from
// the list cannot be called back; its id, like an unknown one, only leaves a log line.
void QVCallStateMachine::StopTimer(uint64_t timerId) {
  std::string callId;
  bool found = false;
  {
    std::lock_guard guard(m_TimerMutex);
    for (auto it = m_Timers.begin(); it != m_Timers.end();) {
      if (it->id == timerId) {
        callId = it->callId;
        found = true;
        it = m_Timers.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (found) {
    QV_TRACE("<%-64s>StopTimer:timerID=%d\n", callId.c_str(), static_cast<int>(timerId));
  } else {
    QV_TRACE("<%-64s>StopTimer no finded, timerID=%d\n", "", static_cast<int>(timerId));
  }
}

size_t QVCallStateMachine::PendingTimerCount() {
  std::lock_guard guard(m_TimerMutex);
  return m_Timers.size();
}

// The pointer is used after the lock is released. That holds on the event thread, which alone
// deletes sessions; WithSession keeps the lock for work on other threads.
QVcallsession* QVCallStateMachine::FindSession(const std::string& callId) {
  std::lock_guard guard(m_SessionMutex);
  auto found = m_SessionMap.find(callId);
  return found == m_SessionMap.end() ? nullptr : found->second.get();
}

void QVCallStateMachine::AddSession(const std::string& callId,
                                    std::unique_ptr<QVcallsession> session) {
  std::lock_guard guard(m_SessionMutex);
  // An existing entry stays untouched, which is why PrehandleMessage looks the session up again
  // after adding an outgoing call.
  m_SessionMap.emplace(callId, std::move(session));
}

void QVCallStateMachine::DeleteSession(const std::string& callId) {
  // Declared outside the locked block, so the session is destroyed after the mutex is released.
  // CheckSessionEnd passes the session's own m_CallID as the key, so the session must also live
  // until the key has been used for the last time.
  std::unique_ptr<QVcallsession> gone;
  {
    std::lock_guard guard(m_SessionMutex);
    auto found = m_SessionMap.find(callId);
    if (found == m_SessionMap.end()) return;
    gone = std::move(found->second);
    m_SessionMap.erase(found);
  }
}

uint32_f QVCallStateMachine::NextSessionID() { return g_callSessionIdCounter.fetch_add(1); }

const char* QVCallStateMachine::GetMsgName(uint32_f msgId) {
  // One buffer per thread: every thread that logs may look names up.
  thread_local char name[128];
  std::memset(name, 0, sizeof name);
  auto found = m_MsgNameMap.find(static_cast<uint32_t>(msgId));
  // The search uses the low 32 bits, so 0x100000005 would find the name of 5; the second test
  // turns such an id away.
  if (found != m_MsgNameMap.end() && msgId <= UINT32_MAX) {
    // The buffer is zeroed and its last byte left alone, so a long name is cut but stays
    // terminated.
    std::strncpy(name, found->second.c_str(), sizeof name - 1);
  } else {
    std::snprintf(name, sizeof name, "Msg_Undefined id(0x%x)", static_cast<unsigned>(msgId));
  }
  return name;
}

// Two messages create a session: the user's own invite, and an incoming invite whose call id is
// still unknown. Others get the existing session or null, which sends them to OnUnexpectedEvent.
// Only the outgoing invite makes its session the current one here.
QVcallsession* QVCallStateMachine::PrehandleMessage(const CallMsg& message) {
  QV_TRACE("<%-64s> <id=%u,-- %-32s  status<%d> Recv msg at PrehandleMessage()",
           message.m_CallID.c_str(), static_cast<unsigned>(message.GetMsgID()),
           GetMsgName(message.GetMsgID()), static_cast<int>(message.GetStatus()));
  const uint32_f id = message.GetMsgID();
  if (id == CallMsg_User_Invite) {
    auto created = std::make_unique<QVcallsession>(this, NextSessionID(), m_pCallMachine,
                                                   message.m_CallID);
    QVcallsession* session = created.get();
    QV_TRACE("<%s> create session ok!!! ", message.m_CallID.c_str());
    session->m_Caller = m_SelfSipNo;
    session->m_disnumber = m_SelfAccount;
    session->m_Called = message.m_Called;
    session->m_CallType = message.m_CallType;
    session->m_bCaller = true;
    session->m_HaveVideo = message.m_CallType == 1;
    AddSession(message.m_CallID, std::move(created));
    // A call id that already had a session keeps it: the new one goes unused.
    session = FindSession(message.m_CallID);
    m_pCurrentSession.store(session);
    return session;
  }
  QVcallsession* session = FindSession(message.m_CallID);
  if (!session && id == CallMsg_ProtoBuf_Invite) {
    auto created = std::make_unique<QVcallsession>(this, NextSessionID(), m_pCallMachine,
                                                   message.m_CallID);
    session = created.get();
    QV_TRACE("<%s> create session ok!!! ", message.m_CallID.c_str());
    session->m_Caller = message.m_Caller;
    session->m_Called = message.m_Called;
    {
      // One text serves the whole machine, so the next invite that creates an incoming session
      // overwrites it.
      std::lock_guard guard(m_UserDataMutex);
      m_PeerInviteUserData = message.m_UserDataForInvite;
    }
    if (!message.m_ExtraData.empty()) session->m_ExtraData = message.m_ExtraData;
    AddSession(message.m_CallID, std::move(created));
  }
  return session;
}

void QVCallStateMachine::CheckSessionEnd(QVcallsession* session) {
  if (session->GetCurStateID() != stEnd) return;
  QV_TRACE("<%s> ======Session will be deleted and close", session->m_CallID.c_str());
  // The current call is cleared only if it is this session, and before the deletion, so that a
  // later GetCurrentSession does not return a deleted object.
  QVcallsession* expected = session;
  m_pCurrentSession.compare_exchange_strong(expected, nullptr);
  DeleteSession(session->m_CallID);
}

bool QVCallStateMachine::OnUnexpectedEvent(const CallMsg& message) {
  const char* callId = message.m_CallID.c_str();
  QV_TRACE("<%s>OnUnexpectedEvent,msgid=%u,msgname= %-64s", callId,
           static_cast<unsigned>(message.GetMsgID()), GetMsgName(message.GetMsgID()));
  switch (message.GetMsgID()) {
    case CallMsg_ProtoBuf_Event15: {
      // Answered even though the call has no session, with the caller and called numbers passed
      // back unchanged.
      CallMsg answer(CallMsg_User_Event16, 0);
      answer.m_CallID = message.m_CallID;
      answer.m_Caller = message.m_Caller;
      answer.m_Called = message.m_Called;
      SendCallSignalling(answer);
      break;
    }
    case CallMsg_User_BYE:
      // The client still gets its release report when it hangs up a call that has no session.
      ReportCallReleased(message.m_CallID);
      break;
    case CallMsg_User_200OK:
      break;
    default:
      QV_TRACE("<%s>[Warnning] <-- %-64s  Recv unexpected msg, psession not found!!!", callId,
               GetMsgName(message.GetMsgID()));
      break;
  }
  return true;
}

int QVCallStateMachine::SendCallSignalling(const CallMsg& message) {
  QVcallProtobufLayer layer;
  const int result = layer.EncodeCallEventProtobuf(GetClientNo(), message);
  // The return value is the encoder's alone: an empty encoding sends nothing and still returns 0.
  if (result == 0 && !layer.m_ServiceMsg.data.empty()) SendCallRequest(layer.m_ServiceMsg);
  return result;
}
