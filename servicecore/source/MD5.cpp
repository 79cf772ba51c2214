#include "servicecore/source/MD5.h"

#include <openssl/evp.h>

MD5::MD5(std::string_view text) {
  unsigned int length = 0;
  // Cannot fail with the default provider; a failure would leave the all-zero digest.
  EVP_Digest(text.data(), text.size(), digest_.data(), &length, EVP_md5(), nullptr);
}

std::string MD5::hexdigest(bool upperCase) const {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text(digest_.size() * 2, '0');
  for (std::size_t i = 0; i < digest_.size(); ++i) {
    text[2 * i] = digits[digest_[i] >> 4];
    text[2 * i + 1] = digits[digest_[i] & 0x0f];
  }
  return text;
}

std::string MD5HexString(std::string_view text, bool upperCase) { return MD5(text).hexdigest(upperCase); }
