#include "platform/foundation/crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>

namespace foundation::crypto {
namespace {

constexpr size_t kAesBlock = 16;
using Block = std::array<unsigned char, kAesBlock>;

Block zeroPaddedBlock(std::string_view bytes) {
  Block block{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), block.size()), block.begin());
  return block;
}

std::string hex(const unsigned char* bytes, size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(count * 2, '0');
  for (size_t i = 0; i < count; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0f];
  }
  return text;
}

enum class Direction { Decrypt = 0, Encrypt = 1 };

std::optional<std::string> aes128Cbc(Direction direction, std::string_view input, std::string_view key,
                                     std::string_view iv) {
  // EVP counts in int; one block of padding may be added on the way out.
  if (input.size() > static_cast<size_t>(INT_MAX) - kAesBlock) return std::nullopt;
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free);
  const Block keyBlock = zeroPaddedBlock(key);
  const Block ivBlock = zeroPaddedBlock(iv);
  if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, keyBlock.data(),
                                    ivBlock.data(), static_cast<int>(direction)) != 1) {
    return std::nullopt;
  }
  std::string output(input.size() + kAesBlock, '\0');
  auto* out = reinterpret_cast<unsigned char*>(output.data());
  int written = 0;
  int finalWritten = 0;
  if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                       static_cast<int>(input.size())) != 1 ||
      EVP_CipherFinal_ex(context.get(), out + written, &finalWritten) != 1) {
    // A wrong key or damaged data is an answer, not a fault: leave no stale entry in this
    // thread's OpenSSL error queue for the next TLS or digest call to trip over.
    ERR_clear_error();
    return std::nullopt;
  }
  output.resize(static_cast<size_t>(written) + static_cast<size_t>(finalWritten));
  return output;
}

}  // namespace

std::string md5Hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) return {};
  return hex(digest.data(), length);
}

std::string md5HexCString(std::string_view text) { return md5Hex(text.substr(0, text.find('\0'))); }

std::optional<std::string> aes128CbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
  return aes128Cbc(Direction::Encrypt, plain, key, iv);
}

std::optional<std::string> aes128CbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
  return aes128Cbc(Direction::Decrypt, cipher, key, iv);
}

}  // namespace foundation::crypto
