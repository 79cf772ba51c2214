/*
 * Describes how a call moves between its states as two constant tables, and turns them into the
 * objects of a state machine script. BuildCallMachine reads both tables and adds the machine, its
 * states and their rules. The timers do not go into the script: CallStateTimerMs looks them up in
 * the state table by id. The two uses must agree, so a state with a non-zero timer also has a
 * CallSessionTimer_Expired rule, which here leads to stEnd. Without that rule the table would give
 * the expiry no way out of the state.
 */
#include "servicecore/source/call/CallScript.h"

#include "servicecore/source/call/CallMsg.h"

// clang-format off
const CallStateRow kCallStates[kCallStateCount] = {
    // id                              name                              timer on entry (ms)
    {stIdle,                        "stIdle",                         0},
    {stSend100TryWaitUserAlerting,  "stSend100TryWaitUserAlerting",   0},
    {stSend180WaitUserAnswer,       "stSend180WaitUserAnswer",        60000},
    {stSend200WaitACK,              "stSend200WaitACK",               35000},
    {stSendRefuseWaitACK,           "stSendRefuseWaitACK",            35000},
    {stOutSendInviteWaitCTAlerting, "stOutSendInviteWaitCTAlerting",  90000},
    {stOutRecv180WaitCTAnswer,      "stOutRecv180WaitCTAnswer",       70000},
    {stVoipTalking,                 "stVoipTalking",                  0},
    {stContinueWaitBye200,          "stContinueWaitBye200",           35000},
    {stSendCancelWait200,           "stSendCancelWait200",            35000},
    {stUndefine,                    "stUndefine",                     0},
    {stEnd,                         "stEnd",                          0},
};

// An outgoing call that is answered and then hung up locally runs like this: CallMsg_User_Invite
// leads from stIdle to stOutSendInviteWaitCTAlerting (90000 ms), CallMsg_ProtoBuf_180Ring to
// stOutRecv180WaitCTAnswer (70000 ms), CallMsg_ProtoBuf_200OK to stVoipTalking, CallMsg_User_BYE
// to stContinueWaitBye200 (35000 ms) and a second CallMsg_ProtoBuf_200OK to stEnd. The same
// message thus means different things by state. Rows that name stVoipTalking as their own next
// state keep the call up while its media type changes. The count must grow with the rows: a row
// too few would be filled with zeros, which read as a rule of stIdle.
const CallRuleRow kCallRules[kCallRuleCount] = {
    // state                          message                                   next
    {stIdle,                        CallMsg_User_Invite,                      stOutSendInviteWaitCTAlerting},
    {stIdle,                        CallMsg_ProtoBuf_Invite,                  stSend100TryWaitUserAlerting},
    {stSend100TryWaitUserAlerting,  CallMsg_User_180Ring,                     stSend180WaitUserAnswer},
    {stSend100TryWaitUserAlerting,  CallMsg_User_Refuse,                      stSendRefuseWaitACK},
    {stSend100TryWaitUserAlerting,  CallMsg_User_BYE,                         stSendRefuseWaitACK},
    {stSend100TryWaitUserAlerting,  CallMsg_ProtoBuf_Cancel,                  stSendRefuseWaitACK},
    {stSend100TryWaitUserAlerting,  CallSessionEvt_InterError,                stEnd},
    {stSend180WaitUserAnswer,       CallMsg_User_200OK,                       stSend200WaitACK},
    {stSend180WaitUserAnswer,       CallMsg_User_Refuse,                      stSendRefuseWaitACK},
    {stSend180WaitUserAnswer,       CallMsg_User_BYE,                         stSendRefuseWaitACK},
    {stSend180WaitUserAnswer,       CallMsg_ProtoBuf_Cancel,                  stSendRefuseWaitACK},
    {stSend180WaitUserAnswer,       CallSessionTimer_Expired,                 stEnd},
    {stSend200WaitACK,              CallMsg_ProtoBuf_ACK,                     stVoipTalking},
    {stSend200WaitACK,              CallSessionTimer_Expired,                 stEnd},
    {stSend200WaitACK,              CallMsg_Connector_Err,                    stEnd},
    {stSend200WaitACK,              CallSessionEvt_InterError,                stEnd},
    {stSend200WaitACK,              CallMsg_User_BYE,                         stEnd},
    {stSend200WaitACK,              CallMsg_ProtoBuf_Cancel,                  stEnd},
    {stSendRefuseWaitACK,           CallMsg_ProtoBuf_ACK,                     stEnd},
    {stSendRefuseWaitACK,           CallSessionTimer_Expired,                 stEnd},
    {stSendRefuseWaitACK,           CallMsg_Connector_Err,                    stEnd},
    {stOutSendInviteWaitCTAlerting, CallMsg_ProtoBuf_180Ring,                 stOutRecv180WaitCTAnswer},
    {stOutSendInviteWaitCTAlerting, CallMsg_ProtoBuf_183Processing,           stOutRecv180WaitCTAnswer},
    {stOutSendInviteWaitCTAlerting, CallMsg_User_Cancel,                      stSendCancelWait200},
    {stOutSendInviteWaitCTAlerting, CallMsg_ProtoBuf_Refuse,                  stEnd},
    {stOutSendInviteWaitCTAlerting, CallSessionTimer_Expired,                 stEnd},
    {stOutSendInviteWaitCTAlerting, CallMsg_User_BYE,                         stSendCancelWait200},
    {stOutSendInviteWaitCTAlerting, CallMsg_Connector_Err,                    stEnd},
    {stOutSendInviteWaitCTAlerting, CallSessionEvt_InterError,                stEnd},
    {stOutSendInviteWaitCTAlerting, CallMsg_ProtoBuf_200OK,                   stVoipTalking},
    {stOutRecv180WaitCTAnswer,      CallMsg_ProtoBuf_200OK,                   stVoipTalking},
    {stOutRecv180WaitCTAnswer,      CallMsg_User_Cancel,                      stSendCancelWait200},
    {stOutRecv180WaitCTAnswer,      CallMsg_ProtoBuf_Refuse,                  stEnd},
    {stOutRecv180WaitCTAnswer,      CallSessionTimer_Expired,                 stEnd},
    {stOutRecv180WaitCTAnswer,      CallMsg_User_BYE,                         stSendCancelWait200},
    {stVoipTalking,                 CallMsg_ProtoBuf_BYE,                     stEnd},
    {stVoipTalking,                 CallMsg_User_BYE,                         stContinueWaitBye200},
    {stVoipTalking,                 CallSessionEvt_InterError,                stEnd},
    {stVoipTalking,                 CallMsg_User_SwitchCallMediaType,         stVoipTalking},
    {stVoipTalking,                 CallMsg_ProtoBuf_Invite,                  stVoipTalking},
    {stVoipTalking,                 CallMsg_User_SwitchCallMediaTypeResponse, stVoipTalking},
    {stVoipTalking,                 CallMsg_ProtoBuf_200OK,                   stVoipTalking},
    {stContinueWaitBye200,          CallMsg_ProtoBuf_200OK,                   stEnd},
    {stContinueWaitBye200,          CallSessionTimer_Expired,                 stEnd},
    {stContinueWaitBye200,          CallMsg_Connector_Err,                    stEnd},
    {stContinueWaitBye200,          CallMsg_ProtoBuf_BYE,                     stEnd},
    {stSendCancelWait200,           CallMsg_ProtoBuf_200OK,                   stEnd},
    {stSendCancelWait200,           CallSessionTimer_Expired,                 stEnd},
    {stSendCancelWait200,           CallMsg_Connector_Err,                    stEnd},
    {stUndefine,                    CallSessionTimer_Expired,                 stEnd},
    {stEnd,                         CallSessionEvt_InterError,                stEnd},
};
// clang-format on

void BuildCallMachine(CFsmScript& script) {
  // The plus operator is used for its effect on the script, not for a result. The machine comes
  // first, since the states and rules added after it are meant for it. The new objects are handed
  // to the script, and this function keeps no pointer to them.
  script + new CScriptTable(kCallMachineName, stIdle, 15, 1024);
  for (const CallStateRow& state : kCallStates) {
    // The order of additions carries meaning: a CFsmRule is built without a state id, so only its
    // place after this state ties it to the state. Adding all states first and the rules
    // afterwards would lose that link.
    script + new CFsmState(state.id, state.name);
    // The whole rule table is scanned once for each state, 12 times 51 rows, which matters little
    // while building. For stIdle it picks the first two rows. Rows of one state keep their order,
    // and a row whose state is not in kCallStates is left out without notice.
    for (const CallRuleRow& rule : kCallRules) {
      if (rule.state == state.id) script + new CFsmRule(rule.msgId, kFsmAnyStatus, rule.next);
    }
  }
}

// Searches by id instead of indexing, because the ids have gaps and do not match the row numbers:
// stSend200WaitACK has id 5 but stands in the fourth row, and gives 35000.
int32_t CallStateTimerMs(uint32_f stateId) {
  for (const CallStateRow& state : kCallStates) {
    if (state.id == stateId) return state.timerMs;
  }
  // An id that is not in the table, such as 2, gives the same 0 as a state without a timer, so the
  // caller cannot tell an unknown state from an untimed one.
  return 0;
}
