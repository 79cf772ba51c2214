#include "servicecore/source/servicecore_base64.h"

#include <cstring>
#include <string>
#include <string_view>

#include "servicecore/source/QVprotobuf/login/Base64.h"

int32_t base64_encode_len(int32_t n) { return (n + 2) / 3 * 4 + 1; }

int32_t base64_encode(char* out, const unsigned char* in, int32_t n) {
  const std::string text =
      n > 0 ? qvproto::base64Encode({reinterpret_cast<const char*>(in), static_cast<std::size_t>(n)})
            : std::string();
  std::memcpy(out, text.c_str(), text.size() + 1);
  return static_cast<int32_t>(text.size() + 1);
}
