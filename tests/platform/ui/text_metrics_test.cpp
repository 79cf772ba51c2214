#include "platform/ui/text_metrics.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

namespace {

using ui::Font;
using ui::Size;
using ui::TextMetrics;

constexpr double kUnlimited = std::numeric_limits<double>::infinity();

TEST(TextMetrics, LineHeightDescentAscentBySize) {
  const struct {
    double size;
    double lineHeight;
    double descent;
  } cases[] = {{10, 12, 2}, {13, 16, 3}, {14, 17, 3}, {15, 18, 3}, {16, 20, 4},
               {19, 23, 4}, {20, 24, 4}, {14.5, 18, 3}, {17, 21, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    for (const Font& font : {Font::system(c.size), Font::boldSystem(c.size), Font::named("Arial Rounded MT Bold", c.size)}) {
      EXPECT_EQ(font.lineHeight(), c.lineHeight);
      EXPECT_EQ(font.descent(), c.descent);
      EXPECT_EQ(font.ascent(), c.lineHeight - c.descent);
    }
  }
}

TEST(TextMetrics, AdvanceByFirstCodePointOfEachCluster) {
  const struct {
    const char* name;
    std::string text;
    double size;
    double width;
  } cases[] = {
      {"ideographs take the full size", "未设置", 14, 42},
      {"latin takes half", "abc", 15, 22.5},
      {"full-width punctuation", "，！", 10, 20},
      {"half-width katakana stays narrow", "ｱ", 10, 5},
      {"emoji presentation", "😀", 16, 16},
      {"text-style emoji made wide by U+FE0F", "\u2764\uFE0F", 16, 16},
      {"a symbol the phone shows as emoji", "\u263A", 16, 16},
      {"... unless U+FE0E asks for text", "\u263A\uFE0E", 16, 8},
      {"a symbol that is no emoji", "\u2605", 16, 8},
      {"keycap sequence", "1\uFE0F\u20E3", 16, 16},
      {"flag is one cluster", "🇨🇳", 16, 16},
      {"skin tone joins its emoji", "👍🏽", 16, 16},
      {"combining accent joins its letter", "e\u0301", 10, 5},
      {"zero-width space and joiners", "\u200B\u200D\uFEFF", 10, 0},
      {"controls", "\t\r", 10, 0},
      {"newline has no width on one line", "a\nb", 10, 10},
      {"empty", "", 14, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(TextMetrics::width(c.text, Font::system(c.size)), c.width);
  }
}

TEST(TextMetrics, OneLineHeightIsTheLineHeight) {
  EXPECT_EQ(TextMetrics::size("abc", Font::system(15), {kUnlimited, kUnlimited}), (Size{22.5, 18}));
  ui::TextLayoutOptions spaced;
  spaced.lineSpacing = 3.6;
  EXPECT_EQ(TextMetrics::size("一行", Font::system(14), {kUnlimited, kUnlimited}, spaced), (Size{28, 17}));
  EXPECT_EQ(TextMetrics::size("", Font::system(14), {100, kUnlimited}), (Size{0, 0}));
}

struct WrapCase {
  const char* name;
  std::string text;
  double width;
  ui::LineBreakMode mode;
  std::vector<std::string> lines;
  double blockWidth;
};

void expectLines(const WrapCase& c, double size = 10) {
  SCOPED_TRACE(c.name);
  ui::TextLayoutOptions options;
  options.lineBreakMode = c.mode;
  const ui::TextBlock block = TextMetrics::layout(c.text, Font::system(size), {c.width, kUnlimited}, options);
  std::vector<std::string> lines;
  for (const auto& line : block.lines) lines.push_back(c.text.substr(line.byteStart, line.byteEnd - line.byteStart));
  EXPECT_EQ(lines, c.lines);
  EXPECT_DOUBLE_EQ(block.size.width, c.blockWidth);
  EXPECT_DOUBLE_EQ(block.size.height, 12.0 * c.lines.size());
}

TEST(TextMetrics, WordWrapping) {
  using M = ui::LineBreakMode;
  // At 10 pt a Latin letter is 5 wide, an ideograph 10.
  const WrapCase cases[] = {
      {"fits on one line", "ab cd", 25, M::WordWrap, {"ab cd"}, 25},
      {"breaks after the space, which hangs", "ab cd", 20, M::WordWrap, {"ab ", "cd"}, 10},
      {"trailing spaces never wrap", "ab    ", 10, M::WordWrap, {"ab    "}, 10},
      {"breaks after a hyphen", "ab-cd", 15, M::WordWrap, {"ab-", "cd"}, 15},
      {"breaks between ideographs", "未设置好", 25, M::WordWrap, {"未设", "置好"}, 20},
      {"breaks around a wide cluster in latin", "ab中cd", 15, M::WordWrap, {"ab", "中", "cd"}, 10},
      {"over-wide word breaks between clusters", "abcdefg", 15, M::WordWrap, {"abc", "def", "g"}, 15},
      {"over-wide word moves to its own line first", "a bcdefg", 15, M::WordWrap, {"a ", "bcd", "efg"}, 15},
      {"newline always breaks", "a\nb", 100, M::WordWrap, {"a", "b"}, 5},
      {"trailing newline opens an empty line", "a\n", 100, M::WordWrap, {"a", ""}, 5},
      {"blank line between", "a\n\nb", 100, M::WordWrap, {"a", "", "b"}, 5},
      {"narrower than one cluster keeps one per line", "ab", 1, M::WordWrap, {"a", "b"}, 5},
      {"char wrap breaks inside words", "ab cdef", 15, M::CharWrap, {"ab ", "cde", "f"}, 15},
      {"truncating modes still wrap by words", "ab cd", 20, M::TruncateTail, {"ab ", "cd"}, 10},
  };
  for (const auto& c : cases) expectLines(c);
}

TEST(TextMetrics, WrappedHeightCountsSpacingBetweenLinesOnly) {
  ui::TextLayoutOptions options;
  options.lineSpacing = 3.6;
  // 14 pt: 17 per line; three lines and two gaps.
  EXPECT_DOUBLE_EQ(TextMetrics::size("一二三四五六", Font::system(14), {28, kUnlimited}, options).height, 3 * 17 + 2 * 3.6);
}

TEST(TextMetrics, LimitedBoxKeepsWholeLinesThatFitAndAtLeastOne) {
  const struct {
    double boxHeight;
    int maximumLines;
    size_t lines;
  } cases[] = {{30, 0, 1}, {34, 0, 2}, {10, 0, 1}, {kUnlimited, 0, 4}, {kUnlimited, 2, 2}, {100, 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.boxHeight);
    ui::TextLayoutOptions options;
    options.maximumLines = c.maximumLines;
    const auto block = TextMetrics::layout("一二三四五六七八", Font::system(14), {28, c.boxHeight}, options);
    EXPECT_EQ(block.lines.size(), c.lines);
    EXPECT_EQ(block.truncated, c.lines < 4);
    EXPECT_EQ(block.size.height, 17.0 * c.lines);
  }
}

TEST(TextMetrics, MixedRunsTakeTheTallestLineAndTheirOwnAdvances) {
  ui::AttributedString text("ab");
  ui::TextAttributes big;
  big.font = Font::system(20);
  text.addAttributes(big, {1, 1});
  auto paragraph = std::make_shared<ui::ParagraphStyle>();
  paragraph->lineSpacing = 2;
  ui::TextAttributes spaced;
  spaced.paragraph = paragraph;
  text.addAttributes(spaced, {0, 2});
  const auto block = TextMetrics::layout(text, Font::system(10), {7, kUnlimited});
  ASSERT_EQ(block.lines.size(), 2u);
  EXPECT_EQ(block.lines[0].height, 12);
  EXPECT_EQ(block.lines[1].height, 24);
  EXPECT_EQ(block.size, (Size{10, 12 + 2 + 24}));

  // The paragraph style is shared: changing it changes the text that carries it.
  paragraph->lineSpacing = 0;
  EXPECT_EQ(TextMetrics::layout(text, Font::system(10), {7, kUnlimited}).size.height, 36);
}

}  // namespace
