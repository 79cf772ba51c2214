#include "platform/foundation/pinyin.h"

#include <gtest/gtest.h>

namespace {

using foundation::pinyin::firstLetter;

TEST(PinyinFirstLetter, IndexesByTheFirstCharacter) {
  const struct {
    const char* name;
    const char* letter;
  } cases[] = {
      {"张", "Z"},       {"张三", "Z"},    {"王小明", "W"}, {"一", "Y"},   // U+4E00, the first ideograph
      {"abc", "A"},      {"Zoe", "Z"},     {"z", "Z"},      {"1x", "#"},
      {" 张", "#"},      {"#tag", "#"},    {"😀李", "#"},   {"é", "#"},
      {"\xE9\xBE\xA5", "Y"},  // U+9FA5, near the end of the range
      {"\xE9\xBE\xA7", "#"},  // U+9FA7, past the range
      {"\xFF" "abc", "#"},    // ill-formed UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(firstLetter(c.name), c.letter) << c.name;
}

TEST(PinyinFirstLetter, AnEmptyNameHasNoLetter) { EXPECT_EQ(firstLetter(""), ""); }

}  // namespace
