#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/object.h"

// The emoji of the SoftBank carrier set (private-use code points U+E001 to U+E536) and their
// Unicode partners: incoming texts and the emoji keyboard's keys may carry the former, the app
// shows, sends and stores the latter. The table is fixed; conversions may run on any thread.
class EmojiConvertor : public foundation::Object {
  FOUNDATION_CLASS(EmojiConvertor)

 public:
  // Element 0 the Unicode emoji, element 1 the SoftBank code (UTF-8).
  using Pair = std::array<std::string, 2>;
  static constexpr std::size_t kPairCount = 456;

  EmojiConvertor();

  static std::shared_ptr<EmojiConvertor> sharedInstance();

  // Every SoftBank code of the table replaced by its Unicode emoji.
  std::string convertEmojiSoftbankToUnicode(std::string_view text) const;
  // Every Unicode emoji of the table replaced by its SoftBank code, one pass per pair in table
  // order (so overlapping flags go to the one earlier in the table).
  std::string convertEmojiUnicodeToSoftbank(std::string_view text) const;
  std::vector<std::string> getEmojisOfSoftbank() const;
  std::vector<std::string> getEmojisOfUnicode() const;

  // Ascending by the Unicode text, code point by code point.
  const std::vector<Pair>& emojiMap() const { return emojiMap_; }
  void setEmojiMap(std::vector<Pair> map) { emojiMap_ = std::move(map); }

 private:
  std::string convert(std::string_view text, std::size_t from, std::size_t to) const;

  std::vector<Pair> emojiMap_;
};
