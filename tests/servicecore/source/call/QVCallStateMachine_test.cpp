/*
 * Drives the call state machine through posted messages, timers and pushed frames, and compares
 * session state names and outgoing lines with what is expected. Most tests call Prepare, queue
 * work and run DispatchPending by hand, so nothing moves between passes and the virtual clock
 * decides which timers are due. The tests that call RunCallStateMachine hand the passes to the
 * event thread and have to poll with Eventually. What leaves the machine is collected in
 * CallOutLog, which is static and therefore shared by the tests of the process; SetUp empties it
 * first.
 */
#include "servicecore/source/call/QVCallStateMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/clock.h"
#include "media/testing/RecordingEngine.h"
#include "platform/base/virtual_clock.h"
#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"
#include "servicecore/source/QVprotobuf/login/Envelope.h"
#include "servicecore/source/QVprotobuf/login/ProtoFrameBuffer.h"
#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/sdp/SdpSession.h"
#include "servicecore/source/servicecore.h"
#include "tests/servicecore/source/call/sdp_description_fixture.h"

namespace {

using Lines = std::vector<std::string>;

// What the machine hands out of the call layer, in order, from whichever thread.
class CallOutLog {
 public:
  static void add(std::string line) {
    std::lock_guard guard(lock());
    lines().push_back(std::move(line));
  }
  // Returns a copy made under the lock, so a test can compare it while the event thread goes on
  // adding lines.
  static Lines all() {
    std::lock_guard guard(lock());
    return lines();
  }
  static void clear() {
    std::lock_guard guard(lock());
    lines().clear();
  }

 private:
  // A function-local static is built on first use, and C++ makes that initialisation thread-safe,
  // so the first add may come from either thread.
  static std::mutex& lock() {
    static std::mutex mutex;
    return mutex;
  }
  static Lines& lines() {
    static Lines recorded;
    return recorded;
  }
};

// A machine that records the messages without a session and the signalling it sends.
class RecordingCallStateMachine : public QVCallStateMachine {
 public:
  using QVCallStateMachine::QVCallStateMachine;
  // The event thread calls the overrides below: it must end before this part of the object goes.
  ~RecordingCallStateMachine() override { StopEventThread(); }

  // Records first and then lets the base class act, so in the log the "unexpected" line stands
  // before whatever the base sends or reports for the same message.
  bool OnUnexpectedEvent(const CallMsg& message) override {
    CallOutLog::add("unexpected " + std::string(GetMsgName(message.GetMsgID())) + " " +
                    message.m_CallID);
    return QVCallStateMachine::OnUnexpectedEvent(message);
  }

  // Replaces the real sending: the 0 tells the machine that the message went out. The cause is
  // added only when it is set, so "send 28 c1 8001->9002 cause 0" and a line without a cause can
  // be told apart.
  int SendCallSignalling(const CallMsg& message) override {
    CallOutLog::add("send " + std::to_string(message.GetMsgID()) + " " + message.m_CallID + " " +
                    message.m_Caller + "->" + message.m_Called +
                    (message.m_Cause.empty() ? "" : " cause " + message.m_Cause));
    return 0;
  }
};

// A machine over a core whose released-call slot records, on a virtual clock at 2016-03-01
// 02:00:00 UTC. The tests drive the event thread's passes themselves unless they start it.
class CallStateMachineTest : public ::testing::Test {
 protected:
  static constexpr double kStart = 1456797600.0;

  void SetUp() override {
    CallOutLog::clear();
    // The clock is installed before the core and the machine are built, so time they read from it
    // during construction is already kStart.
    clock_ = std::make_shared<foundation::VirtualClock>(kStart);
    foundation::setClock(clock_);
    core_ = std::make_unique<QVCore>(QVCoreServices{});
    core_->m_callbacks.onCallReleased = [](QVCore*, const char* callId, int32_t reason) {
      CallOutLog::add("released " + std::string(callId) + " " + std::to_string(reason));
    };
    // Calls set up media: an engine whose every call succeeds, with one camera.
    engine_ = std::make_unique<RecordingEngine>();
    mediaengine::CodecInst pcmu;
    std::snprintf(pcmu.plname, sizeof pcmu.plname, "PCMU");
    pcmu.plfreq = 8000;
    engine_->setAudioCodecs({pcmu});
    engine_->setCameras({{"Front Camera", "front-id", {{352, 288, 15}}, 90}});
    machine_ = std::make_unique<RecordingCallStateMachine>(core_.get());
    // These two values come back on outgoing sessions, the number as m_Caller and the account as
    // m_disnumber.
    machine_->setSelfSipNo("8001");
    machine_->setSelfAccount("alice");
  }

  // The machine goes first because it was built on a raw pointer to the core and its destructor
  // ends the event thread. Core and engine must outlive that thread, and the virtual clock stays
  // installed until all three are gone.
  void TearDown() override {
    machine_.reset();
    engine_.reset();
    core_.reset();
    clock_->shutdown();
    foundation::setClock(nullptr);
  }

  // Readies the machine without starting its event thread, so posted messages wait until the test
  // itself calls DispatchPending.
  void Prepare() { machine_->PrepareCallStateMachine(); }

  // The state name of the call's session, "" when it has none.
  std::string StateOf(const std::string& callId) {
    // The session is read after FindSession has returned, so no other thread may end it meanwhile.
    // Tests that start the event thread only compare the pointer with null instead of calling
    // this.
    QVcallsession* session = machine_->FindSession(callId);
    return session ? session->GetCurStateName() : "";
  }

  // Invites and 200 OKs carry a description (an empty one: PCMU, the engine's only codec).
  void Post(uint32_f id, const std::string& callId) {
    CallMsg message(id, 0);
    message.m_CallID = callId;
    if (id == CallMsg_ProtoBuf_Invite || id == CallMsg_ProtoBuf_200OK) {
      message.m_pData = std::make_shared<SdpSession>();
    }
    machine_->PostCallMsg(message);
  }

  // Polls predicate for up to 30 seconds of real time (work of the event thread): two were too
  // few under ThreadSanitizer on a loaded machine.
  static bool Eventually(const std::function<bool()>& predicate) {
    // Real time on purpose: the virtual clock stands still unless a test advances it, so a
    // deadline on it might never pass.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
      if (predicate()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One last look, so a condition that came true during the final sleep still counts.
    return predicate();
  }

  std::shared_ptr<foundation::VirtualClock> clock_;
  std::unique_ptr<QVCore> core_;
  std::unique_ptr<RecordingEngine> engine_;
  std::unique_ptr<RecordingCallStateMachine> machine_;
};

TEST_F(CallStateMachineTest, OutgoingCallBecomesCurrentAndEndsWhenNobodyRings) {
  Prepare();
  machine_->makeCall("c1", 1, "9002");
  // The result is false although the call's 90 s timer is now pending, so false does not mean that
  // no timers are left. Further down the result is true when that timer is due exactly now but has
  // not fired.
  EXPECT_FALSE(machine_->DispatchPending());
  QVcallsession* session = machine_->FindSession("c1");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->GetCurStateName(), "stOutSendInviteWaitCTAlerting");
  EXPECT_EQ(machine_->GetCurrentSession(), session);
  EXPECT_TRUE(session->m_bCaller);
  // Follows from the 1 passed as second argument to makeCall.
  EXPECT_TRUE(session->m_HaveVideo);
  EXPECT_EQ(session->m_Caller, "8001");
  EXPECT_EQ(session->m_disnumber, "alice");
  EXPECT_EQ(session->m_Called, "9002");

  // Due exactly now is not due yet: the timer fires in the first pass after its time.
  clock_->advance(90.0);
  EXPECT_TRUE(machine_->DispatchPending());
  EXPECT_EQ(StateOf("c1"), "stOutSendInviteWaitCTAlerting");
  clock_->advance(0.001);
  EXPECT_FALSE(machine_->DispatchPending());
  EXPECT_EQ(machine_->FindSession("c1"), nullptr);
  EXPECT_EQ(machine_->GetCurrentSession(), nullptr);
}

TEST_F(CallStateMachineTest, IncomingCallSwapsStateTimersAndTimesOutWithoutAck) {
  Prepare();
  CallMsg invite(CallMsg_ProtoBuf_Invite, 0);
  invite.m_CallID = "in1";
  invite.m_Caller = "9002";
  invite.m_Called = "8001";
  invite.m_ExtraData = "extra";
  // The offer names payload type 0, PCMU, which is the only codec the fixture's engine has.
  invite.m_pData = TestSdp("10.0.0.9", {{1, 7078, {0}, {"rtpmap:0 PCMU/8000"}}});
  machine_->PostCallMsg(invite);
  machine_->DispatchPending();
  QVcallsession* session = machine_->FindSession("in1");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->GetCurStateName(), "stSend100TryWaitUserAlerting");
  EXPECT_EQ(session->m_Caller, "9002");
  EXPECT_EQ(session->m_ExtraData, "extra");
  EXPECT_FALSE(session->m_bCaller);
  EXPECT_EQ(machine_->GetCurrentSession(), nullptr);  // not before it is answered
  // Creating the incoming session starts no timer; the ringing timer comes with alertingCall.
  EXPECT_EQ(machine_->PendingTimerCount(), 0u);

  machine_->alertingCall("in1");
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("in1"), "stSend180WaitUserAnswer");
  // Still inside the ringing time, so the call can be answered.
  clock_->advance(59.0);
  machine_->acceptCall("in1", 0);
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("in1"), "stSend200WaitACK");
  EXPECT_EQ(machine_->PendingTimerCount(), 1u);  // the ringing timer went with its state

  clock_->advance(34.0);  // past the ringing timer's time: it must not fire
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("in1"), "stSend200WaitACK");
  // The answer came at 59 s, the last check was at 93 s and this makes it 94.001 s. That is 35.001
  // s after the answer, just past the 35 s wait for the ACK.
  clock_->advance(1.001);
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("in1"), "");
  EXPECT_EQ(machine_->PendingTimerCount(), 0u);
}

TEST_F(CallStateMachineTest, AnsweredCallStopsItsTimerAndHangsUpThroughByeWait) {
  Prepare();
  machine_->makeCall("c1", 0, "9002");
  Post(CallMsg_ProtoBuf_180Ring, "c1");
  Post(CallMsg_ProtoBuf_200OK, "c1");
  // One pass takes the call from makeCall through ringing to talking, since the queued messages
  // run in posting order.
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("c1"), "stVoipTalking");
  EXPECT_EQ(machine_->PendingTimerCount(), 0u);
  clock_->advance(3600.0);  // talking starts no timer
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("c1"), "stVoipTalking");

  machine_->releaseCall("c1", 175603);
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("c1"), "stContinueWaitBye200");
  // No 200 arrives for the BYE, so the 35 s wait runs out and the session is removed.
  clock_->advance(35.001);
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("c1"), "");
}

TEST_F(CallStateMachineTest, MessagesRunInOrderAndTimersSoonestFirstBeforeThem) {
  Prepare();
  // Delays are in milliseconds. The name comes back as the call id of the expiry message, and
  // since no session has that id, the expiry ends up in the log through OnUnexpectedEvent.
  const uint64_t first = machine_->StartTimer("late", 300);
  EXPECT_EQ(machine_->StartTimer("early", 100), first + 1);
  EXPECT_EQ(machine_->StartTimer("middle", 200), first + 2);
  // The clock has not moved, so this timer is due at the same instant as "middle"; the expected
  // log has such ties fire in the order they were started.
  EXPECT_EQ(machine_->StartTimer("middle2", 200), first + 3);
  Post(CallMsg_ProtoBuf_Info, "q1");
  Post(CallMsg_ProtoBuf_100Try, "q2");
  Post(CallMsg_Connector_Expired, "q3");
  clock_->advance(1.0);  // every timer is already due when the pass runs
  EXPECT_FALSE(machine_->DispatchPending());
  EXPECT_EQ(CallOutLog::all(),
            (Lines{"unexpected CallSessionTimer_Expired early",
                   "unexpected CallSessionTimer_Expired middle",
                   "unexpected CallSessionTimer_Expired middle2",
                   "unexpected CallSessionTimer_Expired late", "unexpected CallMsg_ProtoBuf_Info q1",
                   "unexpected CallMsg_ProtoBuf_100Try q2",
                   "unexpected CallMsg_Connector_Expired q3"}));
}

TEST_F(CallStateMachineTest, StoppedTimerNeverFires) {
  Prepare();
  const uint64_t id = machine_->StartTimer("x", 10);
  machine_->StopTimer(id);
  machine_->StopTimer(id);  // already gone: only logged
  // One second is far beyond the 10 ms delay, so a timer that was still alive would fire in the
  // next pass.
  clock_->advance(1.0);
  EXPECT_FALSE(machine_->DispatchPending());
  EXPECT_TRUE(CallOutLog::all().empty());
}

TEST_F(CallStateMachineTest, MessagesWithoutSessionAreAnsweredReportedOrDropped) {
  Prepare();
  // This id is 14, which has no entry in the name table, hence "id(0xe)" in the log. Without a
  // session the answer, message 28, takes caller and called from the message itself.
  CallMsg event15(CallMsg_ProtoBuf_Event15, 0);
  event15.m_CallID = "gone1";
  event15.m_Caller = "9002";
  event15.m_Called = "8001";
  machine_->PostCallMsg(event15);
  // The reason given here is not passed on: the release of an unknown call is reported with 0.
  machine_->releaseCall("gone2", 175603);
  machine_->acceptCall("gone3", 0);
  Post(CallMsg_Connector_Err, "gone4");
  machine_->DispatchPending();
  EXPECT_EQ(CallOutLog::all(),
            (Lines{"unexpected Msg_Undefined id(0xe) gone1", "send 28 gone1 9002->8001",
                   "unexpected CallMsg_User_BYE gone2", "released gone2 0",
                   "unexpected CallMsg_User_200OK gone3", "unexpected CallMsg_Connector_Err gone4"}));
  // Accepting an unknown call must not create a session for it.
  EXPECT_EQ(machine_->FindSession("gone3"), nullptr);
}

TEST_F(CallStateMachineTest, InvitesMakeOneSessionPerCallId) {
  Prepare();
  machine_->makeCall("c1", 0, "9002");
  Post(CallMsg_ProtoBuf_200OK, "c1");
  Post(CallMsg_ProtoBuf_Invite, "c1");  // a re-invite of the running call
  Post(CallMsg_ProtoBuf_Invite, "c2");  // a second call meanwhile
  Post(CallMsg_ProtoBuf_Invite, "");    // an invite the signalling layer left without an id
  machine_->DispatchPending();
  // The re-invite leaves the talking state as it was instead of replacing the session.
  EXPECT_EQ(StateOf("c1"), "stVoipTalking");
  EXPECT_EQ(StateOf("c2"), "stSend100TryWaitUserAlerting");
  // The empty id works as a key like any other; StateOf would return "" if there were no session
  // under it.
  EXPECT_EQ(StateOf(""), "stSend100TryWaitUserAlerting");
  // The calls that came in meanwhile are unanswered, so they do not take over as the current one.
  EXPECT_EQ(machine_->GetCurrentSession(), machine_->FindSession("c1"));
}

TEST_F(CallStateMachineTest, MessageNamesComeFromTheTable) {
  Prepare();
  EXPECT_STREQ(machine_->GetMsgName(CallSessionTimer_Expired), "CallSessionTimer_Expired");
  EXPECT_STREQ(machine_->GetMsgName(0), "CallMsg_ProtoBuf_Invite");
  // Ids without a name are shown in hexadecimal: 14 is 0xe, 28 is 0x1c and 38 is 0x26.
  EXPECT_STREQ(machine_->GetMsgName(14), "Msg_Undefined id(0xe)");
  EXPECT_STREQ(machine_->GetMsgName(28), "Msg_Undefined id(0x1c)");
  EXPECT_STREQ(machine_->GetMsgName(38), "Msg_Undefined id(0x26)");
  // This is 2 to the power of 32, whose low 32 bits are zero. The lookup must use the full value,
  // or it would find the invite at 0; only the printed number is cut to 32 bits.
  EXPECT_STREQ(machine_->GetMsgName(0x100000000ull), "Msg_Undefined id(0x0)");
}

TEST_F(CallStateMachineTest, ReleaseAllCallsWithoutCallsOnlyClearsTimers) {
  Prepare();
  machine_->StartTimer("conf", 1000);
  machine_->ReleaseAllCalls();  // would sleep a second on the stopped clock if it posted
  // The clock has not moved, so the timer was removed and did not expire.
  EXPECT_EQ(machine_->PendingTimerCount(), 0u);
  EXPECT_FALSE(machine_->DispatchPending());
  EXPECT_TRUE(CallOutLog::all().empty());
}

TEST_F(CallStateMachineTest, ReleaseAllCallsHangsUpEveryCall) {
  Prepare();
  machine_->makeCall("a", 0, "1");
  machine_->makeCall("b", 0, "2");
  // The sessions have to exist before the release, because ReleaseAllCalls without calls posts
  // nothing.
  machine_->DispatchPending();
  std::atomic<bool> released{false};
  // Needs a thread of its own: the call blocks on the virtual clock, and this thread is the one
  // that moves it.
  std::thread releasing([&] {
    machine_->ReleaseAllCalls();
    released = true;
  });
  // It sleeps a second on the process clock after posting: move the clock until it returns.
  EXPECT_TRUE(Eventually([&] {
    // Overshooting does no harm, since no pass runs until the other thread has been joined and so
    // no call timer can fire meanwhile.
    clock_->advance(0.5);
    return released.load();
  }));
  releasing.join();
  EXPECT_EQ(machine_->PendingTimerCount(), 0u);
  // The hang-ups were only queued until now. Neither call had been answered, so both go to the
  // cancel state and not to the BYE wait.
  machine_->DispatchPending();
  EXPECT_EQ(StateOf("a"), "stSendCancelWait200");
  EXPECT_EQ(StateOf("b"), "stSendCancelWait200");
}

TEST_F(CallStateMachineTest, EventThreadHandlesPostsAndTimers) {
  machine_->RunCallStateMachine();
  EXPECT_EQ(machine_->ProcessingStatus(), PROCESS_STATUS_RUNNING);
  machine_->releaseCall("nobody", 3);
  // An unknown call gives two lines, the unexpected message and then the release report, so two
  // lines mean the message is fully handled.
  EXPECT_TRUE(Eventually([] { return CallOutLog::all().size() == 2; }));
  EXPECT_EQ(CallOutLog::all().back(), "released nobody 0");

  machine_->makeCall("c1", 0, "9002");
  // The timer must be running before the clock moves. Started after the jump, it would count its
  // 90 s from the later time and not fall due.
  EXPECT_TRUE(Eventually([this] { return machine_->PendingTimerCount() == 1; }));
  clock_->advance(90.001);
  EXPECT_TRUE(Eventually([this] { return machine_->FindSession("c1") == nullptr; }));
}

TEST_F(CallStateMachineTest, DestroyingStopsTheThreadWithCallsAndTimersPending) {
  machine_->RunCallStateMachine();
  machine_->makeCall("c1", 0, "9002");
  machine_->StartTimer("other", 5000);
  // One timer belongs to the call and the other is "other", so the thread has handled the first
  // call by now.
  EXPECT_TRUE(Eventually([this] { return machine_->PendingTimerCount() == 2; }));
  // Posted right before the destruction, so the queue may still hold calls when the thread is told
  // to stop.
  for (int i = 0; i < 20; ++i) machine_->makeCall(("more" + std::to_string(i)).c_str(), 0, "1");
  machine_.reset();  // joins; leaks and races would show under the sanitizers
}

TEST_F(CallStateMachineTest, CoreSeamFactoryMakesTheMachine) {
  std::unique_ptr<QVCallControl> made = QVCallStateMachine::create(*core_);
  EXPECT_NE(dynamic_cast<QVCallStateMachine*>(made.get()), nullptr);
  // The fixture's machine_ is alive all along, yet current() names the created one, and after its
  // end gives null rather than machine_.
  EXPECT_EQ(QVCallStateMachine::current(), made.get());
  made.reset();
  EXPECT_EQ(QVCallStateMachine::current(), nullptr);
}

// A pushed call event as the link delivers it: the framed envelope around the framed event.
std::string PushedEventFrame(const std::string& eventBytes, bool withClientNo) {
  MsgLiteInner envelope;
  envelope.set_type(127);
  if (withClientNo) envelope.set_clientno(3);
  // One length byte goes in front of the event, so a 4-byte event is preceded by 0x04. A single
  // byte cannot hold a size above 255, so test events must stay small.
  std::string payload(1, static_cast<char>(eventBytes.size()));
  envelope.set_payload(payload + eventBytes);
  ProtoFrameBuffer frame;
  EXPECT_EQ(frame.encodeMessage(&envelope), 0);
  return std::string(frame.bytes());
}

// Call event 1 from "bob" with a description offering PCMU.
std::string PushedInvite(const std::string& callId) {
  CallEventDataInner event;
  event.set_callevent(1);
  event.set_callid(callId);
  event.set_caller("bob");
  SessionDesProtocolInner* sdp = event.mutable_sdp();
  sdp->mutable_origin()->set_sessionid(1);
  sdp->mutable_origin()->set_sessionversion(1);
  sdp->mutable_origin()->set_address("127.0.0.1");
  MediaDesNameAddrInner* audio = sdp->mutable_audiomedia();
  audio->set_media("audio");
  audio->set_port("7078");
  audio->set_title("audio");
  // Format 0 alone is enough for PCMU, as it is a static RTP payload type; no rtpmap attribute is
  // sent.
  audio->add_formats()->set_format("0");
  return event.SerializeAsString();
}

// Passes the length along because frames are binary and may contain zero bytes.
int Report(QVCallStateMachine& machine, const std::string& frame) {
  return machine.TcpProtolBufEventReport(reinterpret_cast<const uint8_t*>(frame.data()),
                                         static_cast<int32_t>(frame.size()));
}

TEST_F(CallStateMachineTest, PushedInviteStartsACallAndBrokenPushesStartNone) {
  Prepare();
  const std::string invite = PushedInvite("in-1");
  // The explicit length keeps the final zero byte; built from the literal alone, the string would
  // stop before it.
  const std::string noCallId("\x08\x01\x12\x00", 4);
  const std::string unhandled("\x08\x05\x12\x04in-2", 8);
  EXPECT_EQ(Report(*machine_, PushedEventFrame(invite, true)), 0);  // an answer, not a push
  // The result only tells whether the frame could be read: events that start no call still give 0,
  // while the unreadable bytes below give 171501.
  EXPECT_EQ(Report(*machine_, PushedEventFrame(noCallId, false)), 0);
  EXPECT_EQ(Report(*machine_, PushedEventFrame(unhandled, false)), 0);
  EXPECT_EQ(Report(*machine_, std::string("\x03\xff\xff\xff", 4)), 171501);
  EXPECT_EQ(Report(*machine_, std::string(2000, '\xff')), 171501);
  // A pass is needed before the checks, since a wrongly accepted push would only have been queued.
  machine_->DispatchPending();
  EXPECT_EQ(machine_->FindSession(""), nullptr);
  EXPECT_EQ(machine_->FindSession("in-2"), nullptr);
  EXPECT_TRUE(CallOutLog::all().empty());

  // The same event bytes as in the first report, now without a client number, do start the call.
  EXPECT_EQ(Report(*machine_, PushedEventFrame(invite, false)), 0);
  machine_->DispatchPending();
  ASSERT_NE(machine_->FindSession("in-1"), nullptr);
  EXPECT_EQ(machine_->FindSession("in-1")->m_Caller, "bob");
}

TEST_F(CallStateMachineTest, APushAfterTheEventThreadEndedStartsItAgain) {
  machine_->RunCallStateMachine();
  machine_->StopEventThread();
  EXPECT_EQ(machine_->ProcessingStatus(), PROCESS_STATUS_OVER);
  const std::string second = PushedInvite("in-2");
  EXPECT_EQ(Report(*machine_, PushedEventFrame(second, false)), 0);
  // The push itself restarted the thread, and the status is already running when the report
  // returns.
  EXPECT_EQ(machine_->ProcessingStatus(), PROCESS_STATUS_RUNNING);
  EXPECT_TRUE(Eventually([this] { return machine_->FindSession("in-2") != nullptr; }));
}

TEST_F(CallStateMachineTest, ACallAnswersAProbeItHasNoRuleForWithCauseZero) {
  Prepare();
  machine_->makeCall("c1", 0, "9002");
  // Post leaves caller and called empty, so the "8001->9002" in the answer comes from the session.
  // Unlike the answer given without a session, this one carries cause 0.
  Post(CallMsg_ProtoBuf_Event15, "c1");
  Post(CallMsg_User_Refuse, "c1");
  machine_->DispatchPending();
  // Neither the probe nor the refusal, which adds no line to the log, moves the call out of its
  // state.
  EXPECT_EQ(StateOf("c1"), "stOutSendInviteWaitCTAlerting");
  EXPECT_EQ(CallOutLog::all(), (Lines{"send 15 c1 8001->9002", "send 28 c1 8001->9002 cause 0"}));
}

}  // namespace
