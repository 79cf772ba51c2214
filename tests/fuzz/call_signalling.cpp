// Call events pushed by the service: one framed envelope through the call-signalling decoder,
// then the message's description written as text.

#include <cstddef>
#include <cstdint>

#include "servicecore/source/call/QVcallProtobufLayer.h"
#include "servicecore/source/call/sdp/SdpSession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  QVcallProtobufLayer layer;
  (void)layer.DecodeCallEventProtobuf(data, static_cast<int32_t>(size));
  if (layer.m_CallMsg.m_pData) (void)layer.m_CallMsg.m_pData->encode();
  return 0;
}
