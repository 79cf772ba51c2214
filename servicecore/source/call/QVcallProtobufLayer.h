#pragma once

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"

class SdpSession;

// Turns session descriptions into the structured record that call events carry, and back.
// The record holds only the origin, the connection lines and one audio and one video section
// (name, port, formats, rtpmaps, name:value attributes and one direction), so the way there and
// back is lossy: a received description always reads session name "callroutegw", time "0 0".
class QVcallProtobufLayer {
 public:
  static constexpr int kSdpConversionFailed = 171500;

  // Fills `out` from `sdp`. Returns 0, or kSdpConversionFailed when either is missing, the session
  // has no session connection or no audio section; `out` must then not be sent.
  static int SdpToProtobuf(const SdpSession* sdp, SessionDesProtocolInner* out);

  // Fills a freshly constructed `sdp` from `in`. Returns 0; an attribute the SDP parser refuses
  // (a text with "rtpmap:" and no blank after it) is skipped.
  static int ProtobufToSdp(const SessionDesProtocolInner& in, SdpSession* sdp);
};
