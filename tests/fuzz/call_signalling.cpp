// Call events pushed by the service: one framed envelope through the call-signalling decoder,
// then the message's description written as text.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  QVcallProtobufLayer layer;
  (void)layer.DecodeCallEventProtobuf(data, static_cast<int32_t>(size));
  // The message owns what the decoder made for it.
  std::unique_ptr<SdpSession> description(layer.m_CallMsg.m_pData);
  if (description) (void)description->encode();
  return 0;
}
