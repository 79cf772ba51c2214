#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "servicecore/source/QVCallControl.h"
#include "servicecore/source/call/FSM/fsmmessage.h"

class SdpSession;

// Ids of the call messages. "ProtoBuf" ids are signalling received from the server, "User" ids
// come from the local user's operations (and name what a call session sends), "Connector" ids
// from the service core's request queue (CallMsg_Connector_Err and CallMsg_Connector_Expired are
// declared with the core's call-control seam), the last ones from the call timers and sessions.
constexpr uint32_f CallMsg_ProtoBuf_Invite = 0;
constexpr uint32_f CallMsg_ProtoBuf_100Try = 1;
constexpr uint32_f CallMsg_ProtoBuf_180Ring = 2;
constexpr uint32_f CallMsg_ProtoBuf_183Processing = 3;
constexpr uint32_f CallMsg_ProtoBuf_200OK = 4;
constexpr uint32_f CallMsg_ProtoBuf_202Accept = 5;
constexpr uint32_f CallMsg_ProtoBuf_ACK = 6;
constexpr uint32_f CallMsg_ProtoBuf_BYE = 7;
constexpr uint32_f CallMsg_ProtoBuf_Cancel = 8;
constexpr uint32_f CallMsg_ProtoBuf_Refer = 9;
constexpr uint32_f CallMsg_ProtoBuf_Refuse = 10;
constexpr uint32_f CallMsg_ProtoBuf_Info = 11;
constexpr uint32_f CallMsg_ProtoBuf_Message = 12;
constexpr uint32_f CallMsg_ProtoBuf_Reg = 13;
constexpr uint32_f CallMsg_ProtoBuf_Event15 = 14;
constexpr uint32_f CallMsg_User_Invite = 15;
constexpr uint32_f CallMsg_User_100Try = 16;
constexpr uint32_f CallMsg_User_180Ring = 17;
constexpr uint32_f CallMsg_User_183Processing = 18;
constexpr uint32_f CallMsg_User_200OK = 19;
constexpr uint32_f CallMsg_User_202Accept = 20;
constexpr uint32_f CallMsg_User_ACK = 21;
constexpr uint32_f CallMsg_User_BYE = 22;
constexpr uint32_f CallMsg_User_Cancel = 23;
constexpr uint32_f CallMsg_User_Refer = 24;
constexpr uint32_f CallMsg_User_Refuse = 25;
constexpr uint32_f CallMsg_User_Info = 26;
constexpr uint32_f CallMsg_User_Message = 27;
constexpr uint32_f CallMsg_User_Event16 = 28;
constexpr uint32_f CallMsg_User_SwitchCallMediaType = 29;
constexpr uint32_f CallMsg_User_SwitchCallMediaTypeResponse = 30;
constexpr uint32_f CallMsg_Connector_Resp200 = 31;
constexpr uint32_f CallSessionEvt_InternalEvent = 34;
constexpr uint32_f CallSessionTimer_Expired = 35;
constexpr uint32_f CallSessionEvt_InterError = 36;
constexpr uint32_f CallSessionEvt_Undefine = 37;

// One event of a call: a local command, received signalling, a failure of the request queue, an
// expired timer or a session's error to itself; also what a session hands the signalling layer
// to send. Copies share m_pData: the description lives as long as a message or a session that
// took it still holds it.
class CallMsg : public fsm::CMessage {
 public:
  CallMsg(uint32_f msgId, uint32_f status) : fsm::CMessage(msgId, status) {}

  int64_t m_CallType = 0;  // 0 voice, 1 video
  std::string m_CallID;
  std::string m_Caller;
  std::string m_Called;
  std::string m_disnumber;
  std::string m_UserDataForInvite;
  std::string m_Cause;
  std::string m_KrtCustomData;
  std::shared_ptr<SdpSession> m_pData;
  std::string m_ExtraData;
};

// The names that logs print for message ids, in the order the name table is filled. Ids 14 and
// 28 to 30 have none.
struct CallMsgNameRow {
  uint32_t id;
  const char* name;
};
extern const CallMsgNameRow kCallMsgNames[34];
