// The chat screen as its pictures, prints and a run's actions show it: the typed text, the
// menu sheet, the emoji panel, and the status bar's strip over a scrolled chat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/account/FeedBackViewController.h"
#include "app/chat/CustomEmojiView.h"
#include "platform/testing/screen.h"
#include "platform/testing/screen_script.h"
#include "platform/ui/application.h"
#include "platform/ui/render/render.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "tests/app/chat/screen/chat_screen_fixture.h"
#include "tests/platform/testing/script_fixture.h"
#include "tests/platform/ui/render/render_fixture.h"

namespace {

using render_test::count;
using ui::Bitmap;
using ui::Color;

Bitmap screenPicture() {
  ui::Window::layoutPass();
  return ui::renderWindow(*ui::Application::shared().keyWindow(), 1);
}

bool shown(const std::string& text) {
  const auto texts = testkit::shownTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The typed text's ink: black, where the placeholder is light grey.
bool black(Color c) { return c.a > 0 && c.r + c.g + c.b < 1; }

bool colourful(Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.3; }

TEST_F(ChatScreenTest, TypedTextIsDrawnPrintedAndSeenWhereThePlaceholderWas) {
  auto screen = openChat();
  screen->btnMessageClicked();
  h.advance(1);
  const auto& input = screen->inputTextView();
  ASSERT_TRUE(input->isFirstResponder());
  const ui::Rect area = input->convertRectTo(input->bounds(), nullptr);
  EXPECT_TRUE(shown("请输入聊天内容"));
  EXPECT_EQ(count(screenPicture(), area, black), 0) << "only the grey placeholder";

  h.type(input, "晚上好");
  EXPECT_GT(count(screenPicture(), area, black), 20);
  EXPECT_TRUE(shown("晚上好"));
  EXPECT_FALSE(shown("请输入聊天内容"));
  EXPECT_NE(testkit::ScreenScript::screenText().find("text=\"晚上好\" placeholder=\"请输入聊天内容\""), std::string::npos);
}

TEST_F(ChatScreenTest, TheMenuSheetIsDrawnAndChosenFromByTitle) {
  auto screen = openChat();
  ASSERT_TRUE(h.tapText("more_icon"));
  ASSERT_TRUE(screen->menuSheet() && screen->menuSheet()->isVisible());
  EXPECT_TRUE(shown("加入黑名单"));
  const Bitmap picture = screenPicture();
  const auto blueText = [](Color c) { return c.b > 0.8 && c.r < 0.5; };
  EXPECT_GT(count(picture, {10, 568 - 10 - 57, 300, 57}, blueText), 20) << "the cancel button";
  EXPECT_GT(count(picture, {10, 120, 300, 370}, blueText), 80) << "the other buttons";

  ASSERT_TRUE(h.tapText("举报"));
  EXPECT_TRUE(std::dynamic_pointer_cast<FeedBackViewController>(pushed()));
  EXPECT_FALSE(screen->menuSheet()->isVisible());
}

// A run taps as soon as the screen lets it: the chat just pushed, the keyboard up.
TEST_F(ChatScreenTest, TheEmojiPanelOpensOnTheFirstTapOverTheKeyboardInColour) {
  open(foundation::make<ui::ViewController>());
  auto screen = foundation::make<ChatViewController>();
  screen->initWithSessionId(kPeer, "", "peer", 1);
  stack->pushViewController(screen, true);
  EXPECT_EQ(testkit::runScript(h, testkit::parseAll({"tap:short_message", "tap:facial_expression_icon"}), 5, nullptr),
            "");
  h.advance(1);
  const auto& panel = screen->emojiView();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->frame().minY(), ui::Screen::main().bounds().height() - CustomEmojiView::kHeight);
  EXPECT_EQ(screen->toolbarDisplay(), 1);
  const ui::Rect area = panel->convertRectTo(panel->bounds(), nullptr);
  EXPECT_GT(count(screenPicture(), area, colourful), 100) << "emoji in colour";
  settle();
}

TEST_F(ChatScreenTest, NothingOfAScrolledChatShowsUnderTheStatusBar) {
  storeMany(30);
  auto screen = openChat();
  ASSERT_GT(screen->tableView()->contentOffset().y, 0) << "scrolled to the last messages";
  ui::Application::shared().setStatusBarHidden(true);
  const auto strip = [] {
    const Bitmap picture = screenPicture();
    return std::vector<std::uint8_t>(picture.rgba.begin(), picture.rgba.begin() + 4 * 320 * 20);
  };
  const auto withChat = strip();
  screen->tableView()->setHidden(true);
  EXPECT_TRUE(withChat == strip()) << "the strip shows the bar's background, not the messages";
}

}  // namespace
