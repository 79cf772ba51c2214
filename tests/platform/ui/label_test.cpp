#include "platform/ui/label.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using foundation::make;
using ui::Font;
using ui::Size;

TEST(Label, SizeThatFitsRoundsTheMetricsUp) {
  const struct {
    const char* name;
    std::string text;
    double fontSize;
    int lines;
    Size offered;
    Size expected;
  } cases[] = {
      {"one line is as wide as its text", "abc", 15, 1, {10, 0}, {23, 18}},
      {"ideographs", "未设置", 14, 1, {0, 0}, {42, 17}},
      {"wrapped to the offered width", "未设置好", 14, 0, {30, 0}, {28, 34}},
      {"line limit", "一二三四五六", 14, 2, {28, 0}, {28, 34}},
      {"empty", "", 17, 1, {100, 100}, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto label = make<ui::Label>();
    label->setFont(Font::system(c.fontSize));
    label->setNumberOfLines(c.lines);
    label->setText(c.text);
    EXPECT_EQ(label->sizeThatFits(c.offered), c.expected);
  }
}

TEST(Label, DrawsItsLinesCentredVerticallyAndAligned) {
  auto label = make<ui::Label>(ui::Rect{0, 0, 100, 60});
  label->setFont(Font::system(10));
  label->setNumberOfLines(0);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText("ab\nabcd");
  label->displayIfNeeded();
  const auto& drawn = label->drawing();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].text, "ab");
  EXPECT_EQ(drawn[0].rect, (ui::Rect{45, 18, 5 * 2, 12})) << "two 12-point lines centred in 60";
  EXPECT_EQ(drawn[1].rect, (ui::Rect{40, 30, 20, 12}));
}

TEST(Label, AttributedTextCarriesItsTextAndSpacing) {
  auto paragraph = std::make_shared<ui::ParagraphStyle>();
  paragraph->lineSpacing = 3.6;
  ui::TextAttributes attributes;
  attributes.paragraph = paragraph;
  auto label = make<ui::Label>();
  label->setFont(Font::system(14));
  label->setNumberOfLines(0);
  label->setAttributedText(ui::AttributedString("一二三四", attributes));
  EXPECT_EQ(label->text(), "一二三四");
  EXPECT_EQ(label->sizeThatFits({28, 0}), (Size{28, 38})) << "17 + 3.6 + 17, rounded up";
  label->setText("plain");
  EXPECT_FALSE(label->attributedText());
}

// As a phone's label, it shows only what its bounds hold, cut by its line-break mode. Latin
// letters at 10 points are 5 wide, ideographs 10, the ellipsis 5; a line is 12 high.
TEST(Label, ShowsOnlyWhatItsBoundsHoldCutByItsLineBreakMode) {
  using Mode = ui::LineBreakMode;
  const struct {
    const char* name;
    std::string text;
    ui::Size bounds;
    Mode mode;
    int lines;
    std::string shown;
  } cases[] = {
      {"all fits", "abc", {15, 12}, Mode::TruncateTail, 1, "abc"},
      {"no width", "小雨", {0, 30}, Mode::TruncateTail, 1, ""},
      {"no height", "小雨", {40, 0}, Mode::TruncateTail, 1, ""},
      {"tail", "用户注册", {20, 12}, Mode::TruncateTail, 1, "用…"},
      {"head", "abcdefgh", {20, 12}, Mode::TruncateHead, 1, "…fgh"},
      {"middle", "abcdefgh", {25, 12}, Mode::TruncateMiddle, 1, "ab…gh"},
      {"clipped to whole letters", "abcdefgh", {22, 12}, Mode::Clip, 1, "abcd"},
      {"one wrapped line", "用户注册", {20, 12}, Mode::WordWrap, 1, "用户"},
      {"narrower than the ellipsis", "abc", {3, 12}, Mode::TruncateTail, 1, ""},
      {"a second paragraph left out", "ab\ncd", {100, 12}, Mode::TruncateTail, 1, "ab…"},
      {"the last line that fits ends the text", "一二三四五六", {20, 24}, Mode::TruncateTail, 0, "一二三…"},
      {"lines wrapped into the height", "一二三四五六", {20, 24}, Mode::WordWrap, 0, "一二三四"},
      {"every line fits", "一二三四", {20, 24}, Mode::TruncateTail, 0, "一二三四"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto label = make<ui::Label>(ui::Rect{{0, 0}, c.bounds});
    label->setFont(Font::system(10));
    label->setLineBreakMode(c.mode);
    label->setNumberOfLines(c.lines);
    label->setText(c.text);
    EXPECT_EQ(label->shownText(), c.shown);
  }
}

TEST(Label, DrawsNothingOutsideItsBounds) {
  auto label = make<ui::Label>(ui::Rect{0, 0, 40, 30});
  label->setFont(Font::system(20));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText("用户注册");
  label->displayIfNeeded();
  ASSERT_EQ(label->drawing().size(), 1u);
  EXPECT_EQ(label->drawing()[0].text, "用…");
  EXPECT_EQ(label->drawing()[0].rect, (ui::Rect{5, 3, 30, 24}));

  label->setFrame({0, 0, 0, 30});
  label->displayIfNeeded();
  EXPECT_TRUE(label->drawing().empty()) << "a label without width shows nothing";
}

}  // namespace
