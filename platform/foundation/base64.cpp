#include "platform/foundation/base64.h"

#include <array>
#include <cstdint>

namespace foundation::base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::int8_t kPadding = -2;
constexpr std::int8_t kOutside = -1;

constexpr std::array<std::int8_t, 256> makeDecodeTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = kOutside;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  table['='] = kPadding;
  return table;
}
constexpr auto kDecodeTable = makeDecodeTable();

}  // namespace

std::string encode(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t at = 0;
  auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
  for (; at + 3 <= bytes.size(); at += 3) {
    const std::uint32_t group = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += kAlphabet[group >> 6 & 63];
    text += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - at;
  if (rest > 0) {
    const std::uint32_t group = byte(at) << 16 | (rest == 2 ? byte(at + 1) << 8 : 0);
    text += kAlphabet[group >> 18 & 63];
    text += kAlphabet[group >> 12 & 63];
    text += rest == 2 ? kAlphabet[group >> 6 & 63] : '=';
    text += '=';
  }
  return text;
}

std::optional<std::string> decode(std::string_view text, Mode mode) {
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int sextets = 0;  // In the current group of four.
  int padding = 0;  // "=" seen; only more "=" may follow them.
  for (const char c : text) {
    const std::int8_t code = kDecodeTable[static_cast<unsigned char>(c)];
    if (code == kOutside) {
      if (mode == Strict) return std::nullopt;
      continue;
    }
    if (code == kPadding) {
      // "=" stands only for the third and fourth sextets of the last group.
      if (sextets < 2 || sextets + ++padding > 4) return std::nullopt;
      continue;
    }
    if (padding > 0) return std::nullopt;
    group = group << 6 | static_cast<std::uint32_t>(code);
    if (++sextets == 4) {
      bytes += static_cast<char>(group >> 16 & 0xff);
      bytes += static_cast<char>(group >> 8 & 0xff);
      bytes += static_cast<char>(group & 0xff);
      group = 0;
      sextets = 0;
    }
  }
  if (padding == 0) return sextets == 0 ? std::optional(std::move(bytes)) : std::nullopt;
  if (sextets + padding != 4) return std::nullopt;
  group <<= 6 * padding;
  bytes += static_cast<char>(group >> 16 & 0xff);
  if (sextets == 3) bytes += static_cast<char>(group >> 8 & 0xff);
  return bytes;
}

}  // namespace foundation::base64
