// Call events pushed by the service: one framed envelope through the call-signalling decoder,
// then the message's description written as text, read into a calling and a called call, and
// answered the ways a call answers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "servicecore/source/call/QVCallStateMachine.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/QVcallsession.h"
#include "servicecore/source/call/sdp/SdpSession.h"

namespace {

// A machine without core and engine, started once; its calls are made and ended per input.
QVCallStateMachine& FuzzCallMachine() {
  static QVCallStateMachine* machine = [] {
    auto* made = new QVCallStateMachine(nullptr);
    made->PrepareCallStateMachine();
    return made;
  }();
  return *machine;
}

QVcallsession* FuzzCall(QVCallStateMachine& machine, uint32_f invite, const char* callId) {
  CallMsg message(invite, 0);
  message.m_CallID = callId;
  return machine.PrehandleMessage(message);
}

void ReadAndAnswer(const SdpSession& description) {
  QVCallStateMachine& machine = FuzzCallMachine();
  QVcallsession* caller = FuzzCall(machine, CallMsg_User_Invite, "fuzz-out");
  QVcallsession* called = FuzzCall(machine, CallMsg_ProtoBuf_Invite, "fuzz-in");
  for (QVcallsession* call : {caller, called}) {
    (void)machine.DecodeSdpToSession(description, call);
    (void)machine.DecodeSdpVideoDirection(description, call);
    SdpSession answer;
    (void)machine.BuilderSdpResponse(answer, 0x11, *call);
    SdpSession switchAnswer;
    (void)machine.BuilderTalkingSwitchCallMediaSdpResponse(switchAnswer, 1, *call);
    SdpSession reOffer;
    machine.BuildSwitchMediaOfferSdp(reOffer, 1, *call);
    (void)answer.encode();
    (void)switchAnswer.encode();
    (void)reOffer.encode();
  }
  machine.DeleteSession("fuzz-out");
  machine.DeleteSession("fuzz-in");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  QVcallProtobufLayer layer;
  (void)layer.DecodeCallEventProtobuf(data, static_cast<int32_t>(size));
  if (layer.m_CallMsg.m_pData) {
    (void)layer.m_CallMsg.m_pData->encode();
    ReadAndAnswer(*layer.m_CallMsg.m_pData);
  }
  return 0;
}
