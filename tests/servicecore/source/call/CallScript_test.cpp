#include "servicecore/source/call/CallScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "servicecore/source/call/CallMsg.h"
#include "tests/servicecore/source/call/FSM/fsm_test_machine.h"

namespace {

using Names = std::vector<std::string>;

class CallScriptTest : public ::testing::Test {
 protected:
  CallScriptTest() {
    BuildCallMachine(script_);
    machine_ = script_.GetStateMachine("Common");
  }

  // The state after each message, fed to a new call from stIdle.
  Names Run(const std::vector<uint32_f>& messages) {
    RecordingFsmObject call(1, machine_);
    Names states;
    for (uint32_f id : messages) {
      call.Poll(fsm::CMessage(id, 0));
      states.push_back(call.GetCurStateName());
    }
    return states;
  }

  CFsmScript script_;
  const CScriptTable* machine_ = nullptr;
};

TEST_F(CallScriptTest, MachineIsCommonStartingIdleWithEveryStateOfTheTable) {
  ASSERT_NE(machine_, nullptr);
  EXPECT_EQ(machine_->GetInitStateID(), stIdle);
  for (const CallStateRow& state : kCallStates) {
    EXPECT_EQ(machine_->GetStateName(state.id), state.name);
  }
  for (uint32_f absent : {2u, 4u, 6u, 11u, 14u, 15u, 18u, 1023u}) {
    EXPECT_EQ(machine_->GetState(absent), nullptr) << absent;
  }
}

// Every rule leads to a state of the machine, no rule leads into stUndefine, and every rule row
// is the first of its state for its message (a later duplicate would never fire).
TEST_F(CallScriptTest, EveryRuleIsReachableAndLeadsToAState) {
  for (const CallRuleRow& row : kCallRules) {
    EXPECT_NE(machine_->GetState(row.next), nullptr);
    EXPECT_NE(row.next, stUndefine);
    const CFsmRule* found = machine_->GetState(row.state)->FindRule(row.msgId, 0);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetNextStateID(), row.next) << row.state << "/" << row.msgId;
  }
}

TEST_F(CallScriptTest, SomeQueuedMessagesHaveNoRuleInAnyState) {
  for (const CallStateRow& state : kCallStates) {
    for (uint32_f id : {CallMsg_ProtoBuf_100Try, CallMsg_ProtoBuf_Info, CallMsg_ProtoBuf_Event15,
                        static_cast<uint32_f>(CallMsg_Connector_Expired)}) {
      EXPECT_EQ(machine_->GetState(state.id)->FindRule(id, 0), nullptr) << state.name << "/" << id;
    }
  }
}

struct CallPathCase {
  const char* name;
  std::vector<uint32_f> messages;
  Names states;
};

class CallPathTest : public CallScriptTest, public ::testing::WithParamInterface<CallPathCase> {};

TEST_P(CallPathTest, MovesThroughTheStates) {
  EXPECT_EQ(Run(GetParam().messages), GetParam().states);
}

const char* const kOutInvite = "stOutSendInviteWaitCTAlerting";
const char* const kOutRing = "stOutRecv180WaitCTAnswer";
const char* const kInTrying = "stSend100TryWaitUserAlerting";
const char* const kInRing = "stSend180WaitUserAnswer";
const char* const kInAnswered = "stSend200WaitACK";
const char* const kRefused = "stSendRefuseWaitACK";
const char* const kCancelled = "stSendCancelWait200";
const char* const kTalking = "stVoipTalking";
const char* const kBye = "stContinueWaitBye200";
const char* const kEnd = "stEnd";

INSTANTIATE_TEST_SUITE_P(
    Paths, CallPathTest,
    ::testing::Values(
        CallPathCase{"OutgoingRingsThenAnswered", {15, 2, 4}, {kOutInvite, kOutRing, kTalking}},
        CallPathCase{"OutgoingProceedingThenAnswered", {15, 3, 4}, {kOutInvite, kOutRing, kTalking}},
        CallPathCase{"OutgoingAnsweredBeforeRinging", {15, 4}, {kOutInvite, kTalking}},
        CallPathCase{"IncomingAnswered", {0, 17, 19, 6}, {kInTrying, kInRing, kInAnswered, kTalking}},
        CallPathCase{"LocalHangUpAnswered", {15, 4, 22, 4}, {kOutInvite, kTalking, kBye, kEnd}},
        CallPathCase{"LocalHangUpCrossesRemoteBye", {15, 4, 22, 7}, {kOutInvite, kTalking, kBye, kEnd}},
        CallPathCase{"LocalHangUpUnanswered", {15, 4, 22, 35}, {kOutInvite, kTalking, kBye, kEnd}},
        CallPathCase{"RemoteHangUp", {0, 17, 19, 6, 7}, {kInTrying, kInRing, kInAnswered, kTalking, kEnd}},
        CallPathCase{"CallerCancels", {15, 23, 4}, {kOutInvite, kCancelled, kEnd}},
        CallPathCase{"CallerHangsUpWhileRinging", {15, 2, 22, 32}, {kOutInvite, kOutRing, kCancelled, kEnd}},
        CallPathCase{"CallerCancelsAfterRinging", {15, 2, 23, 35}, {kOutInvite, kOutRing, kCancelled, kEnd}},
        CallPathCase{"CalleeRefuses", {0, 17, 25, 6}, {kInTrying, kInRing, kRefused, kEnd}},
        CallPathCase{"CalleeHangsUpBeforeRinging", {0, 22, 32}, {kInTrying, kRefused, kEnd}},
        CallPathCase{"CancelReachesRingingCallee", {0, 17, 8, 35}, {kInTrying, kInRing, kRefused, kEnd}},
        CallPathCase{"CalleeHangsUpAfterAnswering", {0, 17, 19, 22}, {kInTrying, kInRing, kInAnswered, kEnd}},
        CallPathCase{"CancelCrossesTheAnswer", {0, 17, 19, 8}, {kInTrying, kInRing, kInAnswered, kEnd}},
        CallPathCase{"RefusedBeforeRinging", {15, 10}, {kOutInvite, kEnd}},
        CallPathCase{"RefusedWhileRinging", {15, 2, 10}, {kOutInvite, kOutRing, kEnd}},
        CallPathCase{"NoRingingInTime", {15, 35}, {kOutInvite, kEnd}},
        CallPathCase{"NoAnswerAfterRinging", {15, 2, 35}, {kOutInvite, kOutRing, kEnd}},
        CallPathCase{"NoLocalAnswer", {0, 17, 35}, {kInTrying, kInRing, kEnd}},
        CallPathCase{"NoAck", {0, 17, 19, 35}, {kInTrying, kInRing, kInAnswered, kEnd}},
        CallPathCase{"TalkingReentries", {15, 4, 0, 4, 29, 30}, {kOutInvite, kTalking, kTalking, kTalking, kTalking, kTalking}},
        CallPathCase{"StrayTimersChangeNothing", {0, 35, 17, 19, 6, 35}, {kInTrying, kInTrying, kInRing, kInAnswered, kTalking, kTalking}},
        CallPathCase{"ExpiredRequestChangesNothing", {15, 33, 2, 33, 4, 33}, {kOutInvite, kOutInvite, kOutRing, kOutRing, kTalking, kTalking}},
        CallPathCase{"InternalErrorEnds", {0, 36}, {kInTrying, kEnd}},
        CallPathCase{"InternalErrorWhileTalking", {15, 4, 36}, {kOutInvite, kTalking, kEnd}},
        CallPathCase{"SendFailureEndsWaitingCaller", {15, 32}, {kOutInvite, kEnd}},
        CallPathCase{"SendFailureIgnoredWhileRinging", {0, 17, 32, 36}, {kInTrying, kInRing, kInRing, kInRing}},
        CallPathCase{"EndOnlyLoopsOnInternalError", {15, 10, 36, 0, 15}, {kOutInvite, kEnd, kEnd, kEnd, kEnd}},
        CallPathCase{"IdleIgnoresAllButInvites", {22, 4, 35, 15}, {"stIdle", "stIdle", "stIdle", kOutInvite}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CallScriptTest, TalkingReentryRunsExitAndEnterAgain) {
  RecordingFsmObject call(1, machine_);
  call.Poll(fsm::CMessage(CallMsg_User_Invite, 0));
  call.Poll(fsm::CMessage(CallMsg_ProtoBuf_200OK, 0));
  call.log.clear();
  call.Poll(fsm::CMessage(CallMsg_User_SwitchCallMediaType, 0));
  EXPECT_EQ(call.log, (Names{"exit cur=10 prev=8", "transition 29/0 stVoipTalking->stVoipTalking",
                             "enter cur=10 prev=10"}));
}

TEST(CallStateTimerTest, EachWaitingStateHasItsTimer) {
  EXPECT_EQ(CallStateTimerMs(stOutSendInviteWaitCTAlerting), 90000);
  EXPECT_EQ(CallStateTimerMs(stOutRecv180WaitCTAnswer), 70000);
  EXPECT_EQ(CallStateTimerMs(stSend180WaitUserAnswer), 60000);
  EXPECT_EQ(CallStateTimerMs(stSend200WaitACK), 35000);
  EXPECT_EQ(CallStateTimerMs(stVoipTalking), 0);
  EXPECT_EQ(CallStateTimerMs(stSend100TryWaitUserAlerting), 0);
  EXPECT_EQ(CallStateTimerMs(99), 0);
}

}  // namespace
