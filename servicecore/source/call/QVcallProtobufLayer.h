#pragma once

#include <cstdint>

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"
#include "servicecore/source/QVserviceManage.h"
#include "servicecore/source/call/CallMsg.h"

class SdpSession;

// Turns session descriptions into the structured record that call events carry, and back.
// The record holds only the origin, the connection lines and one audio and one video section
// (name, port, formats, rtpmaps, name:value attributes and one direction), so the way there and
// back is lossy: a received description always reads session name "callroutegw", time "0 0".
//
// One object serves one message: decoding a pushed call event into m_CallMsg, or encoding a
// CallMsg into the request record m_ServiceMsg (the framed type-127 envelope and the call id).
class QVcallProtobufLayer {
 public:
  static constexpr int kSdpConversionFailed = 171500;

  QVcallProtobufLayer();

  // One framed envelope as read from the link. A push of type 127 fills m_CallMsg; an answer
  // (an envelope with a client number) and an unhandled event fill nothing. A received
  // description becomes a new SdpSession in m_CallMsg.m_pData.
  // Returns 0; 171501 when the envelope or the event does not parse; 171502 when the
  // description did not convert whole (the message then carries what was built).
  int DecodeCallEventProtobuf(const uint8_t* data, int32_t len);

  // The event for a CallMsg_User_* id. Returns 0 (m_ServiceMsg then holds the request, or stays
  // empty for an id that sends nothing); 171502 when the description does not convert; 171501 or
  // 171132 when the event or the envelope cannot be framed. m_ServiceMsg is empty on failure.
  int EncodeCallEventProtobuf(uint32_t clientNo, const CallMsg& msg);

  CallMsg m_CallMsg{0, 0};
  QVserviceManage::ServiceMessage m_ServiceMsg;
  uint32_t m_ClientNo = 0;

  // Fills `out` from `sdp`. Returns 0, or kSdpConversionFailed when either is missing, the session
  // has no session connection or no audio section; `out` must then not be sent.
  static int SdpToProtobuf(const SdpSession* sdp, SessionDesProtocolInner* out);

  // Fills a freshly constructed `sdp` from `in`. Returns 0; an attribute the SDP parser refuses
  // (a text with "rtpmap:" and no blank after it) is skipped.
  static int ProtobufToSdp(const SessionDesProtocolInner& in, SdpSession* sdp);
};
