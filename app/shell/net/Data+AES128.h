#pragma once

#include <optional>
#include <string>
#include <string_view>

// AES-128 in CBC mode with PKCS#7 padding over a byte buffer (the offer-wall screen's cipher).
// Keys and IVs are texts of at most 16 UTF-8 bytes, zero-padded to 16. Any thread.
class AES128 {
 public:
  enum Operation { Encrypt = 0, Decrypt = 1 };

  // The transformed bytes; nothing for a key or IV longer than 16 bytes, or when decryption
  // meets a wrong key or damaged data.
  static std::optional<std::string> AES128Operation(Operation operation, std::string_view data,
                                                    std::string_view key, std::string_view iv);
  // With the fixed IV of AppSettings, the same for both directions.
  static std::optional<std::string> AES128EncryptWithKey(std::string_view data, std::string_view key);
  static std::optional<std::string> AES128DecryptWithKey(std::string_view data, std::string_view key);
};
