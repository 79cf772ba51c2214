#include <benchmark/benchmark.h>

#include <cstdint>

#include "servicecore/source/call/CallMsg.h"
#include "servicecore/source/call/CallScript.h"
#include "servicecore/source/call/FSM/fsmobject.h"

namespace {

// One answered outgoing call, hung up locally: invite, ringing, answer, a media switch (a
// re-entry of the talking state), hang-up and the hang-up's answer.
constexpr uint32_f kCallPath[] = {CallMsg_User_Invite, CallMsg_ProtoBuf_180Ring,
                                  CallMsg_ProtoBuf_200OK, CallMsg_User_SwitchCallMediaType,
                                  CallMsg_User_BYE, CallMsg_ProtoBuf_200OK};
constexpr int kCallPathLength = sizeof kCallPath / sizeof kCallPath[0];

// The call path through the table-driven machine: the script's rules with the object's hooks.
void BM_CallPathThroughScript(benchmark::State& state) {
  CFsmScript script;
  BuildCallMachine(script);
  fsm::CFsmObject<CallMsg> call(1, script.GetStateMachine(kCallMachineName));
  CallMsg message(0, 0);
  for (auto _ : state) {
    call.SetCurStateID(stIdle);
    for (uint32_f id : kCallPath) {
      message.SetMsgID(id);
      benchmark::DoNotOptimize(call.Poll(message));
    }
    benchmark::DoNotOptimize(call.GetCurStateID());
  }
  state.SetItemsProcessed(state.iterations() * kCallPathLength);
}
BENCHMARK(BM_CallPathThroughScript);

// Baseline: the same rules of the states on the path written as a plain switch.
uint32_f NextStateBySwitch(uint32_f current, uint32_f msgId) {
  switch (current) {
    case stIdle:
      if (msgId == CallMsg_User_Invite) return stOutSendInviteWaitCTAlerting;
      if (msgId == CallMsg_ProtoBuf_Invite) return stSend100TryWaitUserAlerting;
      break;
    case stOutSendInviteWaitCTAlerting:
      switch (msgId) {
        case CallMsg_ProtoBuf_180Ring:
        case CallMsg_ProtoBuf_183Processing: return stOutRecv180WaitCTAnswer;
        case CallMsg_User_Cancel:
        case CallMsg_User_BYE: return stSendCancelWait200;
        case CallMsg_ProtoBuf_Refuse:
        case CallSessionTimer_Expired:
        case CallMsg_Connector_Err:
        case CallSessionEvt_InterError: return stEnd;
        case CallMsg_ProtoBuf_200OK: return stVoipTalking;
      }
      break;
    case stOutRecv180WaitCTAnswer:
      switch (msgId) {
        case CallMsg_ProtoBuf_200OK: return stVoipTalking;
        case CallMsg_User_Cancel:
        case CallMsg_User_BYE: return stSendCancelWait200;
        case CallMsg_ProtoBuf_Refuse:
        case CallSessionTimer_Expired: return stEnd;
      }
      break;
    case stVoipTalking:
      switch (msgId) {
        case CallMsg_ProtoBuf_BYE:
        case CallSessionEvt_InterError: return stEnd;
        case CallMsg_User_BYE: return stContinueWaitBye200;
        case CallMsg_User_SwitchCallMediaType:
        case CallMsg_ProtoBuf_Invite:
        case CallMsg_User_SwitchCallMediaTypeResponse:
        case CallMsg_ProtoBuf_200OK: return stVoipTalking;
      }
      break;
    case stContinueWaitBye200:
      switch (msgId) {
        case CallMsg_ProtoBuf_200OK:
        case CallSessionTimer_Expired:
        case CallMsg_Connector_Err:
        case CallMsg_ProtoBuf_BYE: return stEnd;
      }
      break;
  }
  return current;
}

void BM_CallPathBySwitch(benchmark::State& state) {
  for (auto _ : state) {
    uint32_f current = stIdle;
    for (uint32_f id : kCallPath) {
      benchmark::DoNotOptimize(id);
      current = NextStateBySwitch(current, id);
    }
    benchmark::DoNotOptimize(current);
  }
  state.SetItemsProcessed(state.iterations() * kCallPathLength);
}
BENCHMARK(BM_CallPathBySwitch);

}  // namespace
