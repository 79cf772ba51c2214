#include "tests/servicecore/fakes/core_decipher.h"

#include <algorithm>

#include "servicecore/source/ContentCipher.h"
#include "servicecore/source/servicecore_globals.h"

std::string decipherAsCore(std::string_view payload, uint32_t plainLength) {
  std::string plain(payload.size() + 8, '\0');
  ContentCipherDecrypt(reinterpret_cast<const uint8_t*>(payload.data()), static_cast<uint32_t>(payload.size()),
                       reinterpret_cast<uint8_t*>(plain.data()), qvcore_content_cipher_key());
  plain.resize(std::min<std::size_t>(plainLength, payload.size()));
  return plain;
}
