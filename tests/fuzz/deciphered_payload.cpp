// Enciphered payloads of pushed and synchronised messages: the first four bytes give the plain
// length the envelope claims (little-endian), the rest is the payload as it came.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "servicecore/source/ContentCipher.h"
#include "servicecore/source/QVprotobuf/login/PushMsg.pb.h"
#include "servicecore/source/QVprotobuf/login/ReceivedMessages.h"
#include "servicecore/source/QVprotobuf/login/SyncMsgResp.pb.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const uint32_t plainLength = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                               static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
  const std::string_view payload(reinterpret_cast<const char*>(data + 4), size - 4);
  constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
  if (PushMsgInner pushed; ContentCipherDecodeRecord(pushed, payload, plainLength, kKey)) {
    (void)qvproto::pushMessageJson(pushed);
  }
  if (SyncMsgRespInner synced; ContentCipherDecodeRecord(synced, payload, plainLength, kKey)) {
    (void)qvproto::syncMessagesJson(synced);
  }
  return 0;
}
