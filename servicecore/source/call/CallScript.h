#pragma once

#include <cstdint>

#include "servicecore/source/call/FSM/fsmscriptcode.h"

// The call machine "Common" that every call session runs. Which message moves a call from which
// state to which is data: the state table and the rule table below, read in order. The work of a
// call is done by the session's enter and exit handlers.

constexpr const char* kCallMachineName = "Common";

constexpr uint32_f stIdle = 0;
constexpr uint32_f stSend100TryWaitUserAlerting = 1;
constexpr uint32_f stSend180WaitUserAnswer = 3;
constexpr uint32_f stSend200WaitACK = 5;
constexpr uint32_f stSendRefuseWaitACK = 7;
constexpr uint32_f stOutSendInviteWaitCTAlerting = 8;
constexpr uint32_f stOutRecv180WaitCTAnswer = 9;
constexpr uint32_f stVoipTalking = 10;
constexpr uint32_f stSendCancelWait200 = 12;
constexpr uint32_f stContinueWaitBye200 = 13;
constexpr uint32_f stEnd = 16;
constexpr uint32_f stUndefine = 17;

// A state, in the order the script adds them, with the timer its entry starts (0: none).
struct CallStateRow {
  uint32_f id;
  const char* name;
  int32_t timerMs;
};
constexpr int kCallStateCount = 12;
extern const CallStateRow kCallStates[kCallStateCount];

// In `state`, message `msgId` (any status) leads to `next`. Rows of one state follow its row
// order in kCallStates; within a state the first row for an id wins.
struct CallRuleRow {
  uint32_f state;
  uint32_f msgId;
  uint32_f next;
};
constexpr int kCallRuleCount = 51;
extern const CallRuleRow kCallRules[kCallRuleCount];

// Builds "Common" (initial state stIdle, spare number 15, 1024 state ids) into the script.
void BuildCallMachine(CFsmScript& script);

// The timer that entering the state starts, in milliseconds; 0 for none.
int32_t CallStateTimerMs(uint32_f stateId);
