// Session descriptions from the peer: a structured description record turned into the SDP
// objects, written as text and converted back; and the raw bytes as one attribute text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "servicecore/source/QVprotobuf/call/CallEventData.pb.h"
#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpAttributes.h"
#include "servicecore/source/call/sdp/SdpSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  std::string text = bytes;
  MediaAttributes attributes;
  (void)attributes.addAttribute(text);
  SdpAttributes plain;
  plain.setAttribute(bytes);

  SessionDesProtocolInner record;
  if (!record.ParseFromString(bytes)) return 0;
  SdpSession session;
  if (QVcallProtobufLayer::ProtobufToSdp(record, &session) != 0) return 0;
  if (session.encode().size() >= SdpSession::kTextLimit) std::abort();
  SessionDesProtocolInner again;
  // Whatever converts back must be complete enough to be sent.
  if (QVcallProtobufLayer::SdpToProtobuf(&session, &again) == 0 && !again.IsInitialized()) std::abort();
  return 0;
}
