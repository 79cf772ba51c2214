/*
 * Runs a byte buffer through the foundation's AES-128 CBC routines once the key and IV have passed
 * a length check. The two keyed entry points differ only in the direction they pass, and both read
 * the IV from the current AppSettings, so data comes back intact only while that setting is
 * unchanged.
 */
#include "app/shell/net/Data+AES128.h"

#include "app/shell/AppSettings.h"
#include "platform/foundation/crypto.h"

namespace {

constexpr std::size_t kKeySize = 16;

}  // namespace

std::optional<std::string> AES128::AES128Operation(Operation operation, std::string_view data,
                                                   std::string_view key, std::string_view iv) {
  // A longer key would be cut to 16 bytes, so that different keys encrypt alike: refuse it.
  if (key.size() > kKeySize || iv.size() > kKeySize) return std::nullopt;
  switch (operation) {
    case Encrypt:
      return foundation::crypto::aes128CbcEncrypt(data, key, iv);
    case Decrypt:
      return foundation::crypto::aes128CbcDecrypt(data, key, iv);
  }
  // Reached only by a value that is neither Encrypt nor Decrypt, which a cast can produce.
  return std::nullopt;
}

std::optional<std::string> AES128::AES128EncryptWithKey(std::string_view data, std::string_view key) {
  return AES128Operation(Encrypt, data, key, AppSettings::current()->aes128FixedIV);
}

std::optional<std::string> AES128::AES128DecryptWithKey(std::string_view data, std::string_view key) {
  return AES128Operation(Decrypt, data, key, AppSettings::current()->aes128FixedIV);
}
