/*
 * Checks three small visual pieces: a round button with an animated water line, a label that draws
 * a line across its text, and two ready-made opacity animations. The button is driven by the
 * harness clock, so its wave moves only when a test advances time. The label is drawn into a
 * recording context, whose list of draw commands is then searched for the filled rectangle that
 * forms the line. The animations are plain values and need no harness.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/shell/views/UICustomLineLabel.h"
#include "app/shell/categories/View+Additions.h"
#include "app/shell/views/WalterLineBtn.h"
#include "platform/testing/harness.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/window.h"

namespace {

TEST(WaterButton, WavesBelowFullAndStaysClearOnceFull) {
  testkit::Harness h;
  auto button = foundation::make<WalterLineBtn>(ui::Rect{0, 0, 60, 60}, nullptr);
  h.window().addSubview(button);
  EXPECT_EQ(button->layer().cornerRadius(), 30);
  button->setCurrentLine(0.45 * 60);
  // The level is given from the bottom but the line is kept from the top: 0.45 * 60 = 27, and 60 -
  // 27 = 33.
  EXPECT_FLOAT_EQ(button->currentLinePointY(), 33);
  ASSERT_TRUE(button->isWaving());
  h.advance(WalterLineBtn::kWaveTick * 51);  // 1.5 down to 1.0, where it turns
  EXPECT_NEAR(button->a(), 1.0F, 0.011);
  EXPECT_TRUE(button->jia());
  h.advance(WalterLineBtn::kWaveTick * 49);  // and back up
  EXPECT_NEAR(button->a(), 1.48F, 0.011);
  EXPECT_TRUE(button->jia());
  EXPECT_NEAR(button->b(), 10.0F, 1e-3);
  button->closeTimer();
  EXPECT_FALSE(button->isWaving());

  button->setCurrentLine(60);
  EXPECT_FALSE(button->isWaving());
  EXPECT_EQ(button->currentWaterColor(), ui::Color::clear());
  // Being full is final: a level of 10 out of 60 would leave room for waves, yet the colour stays
  // clear.
  button->setCurrentLine(10);
  EXPECT_EQ(button->currentWaterColor(), ui::Color::clear());
}

TEST(LineLabel, LineSitsUnderTheTextWhereTheTypeSays) {
  testkit::Harness h;
  auto label = foundation::make<UICustomLineLabel>(ui::Rect{0, 0, 100, 20});
  label->setText("原价");
  label->setTextAlignment(ui::TextAlignment::Center);
  struct Case {
    int type;
    double y;
  };
  // Types 1, 2 and 3 put the line at the top, middle and bottom; an unknown type such as 7 is
  // treated like 1.
  for (const Case c : {Case{1, 2}, Case{2, 10}, Case{3, 18}, Case{7, 2}}) {
    label->setLineType(c.type);
    label->setLineColor(ui::Color::hex("ff0000", 0.3));
    // A fresh context for each case keeps the commands of earlier cases out of the search.
    ui::GraphicsContext context;
    label->drawRect(context, label->bounds());
    const auto& commands = context.commands();
    const auto line = std::find_if(commands.begin(), commands.end(),
                                   [](const ui::DrawCommand& command) { return command.kind == ui::DrawCommand::Kind::FillRect; });
    ASSERT_NE(line, commands.end()) << c.type;
    EXPECT_EQ(line->rect.y(), c.y);
    EXPECT_EQ(line->rect.height(), 1);
    EXPECT_NEAR(line->rect.x() * 2 + line->rect.width(), 100, 1e-9);  // centred on the text
    // The 0.3 alpha given to the setter does not reach the drawn line.
    EXPECT_EQ(line->color, ui::Color::hex("ff0000"));
  }
  label->setLineType(0);
  ui::GraphicsContext plain;
  label->drawRect(plain, label->bounds());
  for (const auto& command : plain.commands()) EXPECT_NE(command.kind, ui::DrawCommand::Kind::FillRect);
}

TEST(FadeAnimations, OpacityRanges) {
  const auto in = ViewAdditions::fadeIn();
  EXPECT_EQ(in->keyPath, "opacity");
  EXPECT_EQ(std::get<double>(in->fromValue), 0);
  EXPECT_EQ(std::get<double>(in->toValue), 0.8);
  EXPECT_EQ(in->duration, 0.35);
  const auto out = ViewAdditions::fadeOut();
  EXPECT_EQ(std::get<double>(out->fromValue), 0.8);
  EXPECT_EQ(std::get<double>(out->toValue), 0);
  EXPECT_EQ(out->duration, 0.2);
}

}  // namespace
