/*
 * Checks how text and call-record cells turn a message body into styled text, bubble sizes and
 * tappable links. Each test shows a message through the fixture, then reads the label's runs and
 * frames or taps the label and looks at what the harness opened and the host recorded. Widths rest
 * on the harness's text measure: 15 points for a Chinese character and 7.5 for a Latin one.
 */
#include "app/chat/cells/ChatViewTextCell.h"

#include "app/chat/cells/ChatCellEvents.h"
#include "app/chat/cells/ChatViewCallTextCell.h"
#include "chat_cell_fixture.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

using ui::Rect;

// The parts of a styled text in one colour, joined.
std::string textPartsColoured(const ui::AttributedString& text, ui::Color colour) {
  std::string parts;
  for (const auto& run : text.runs()) {
    // Runs are counted in UTF-16 units while the string is UTF-8, so a byte substring would cut
    // Chinese text in the wrong place.
    if (run.attributes.color == colour) parts += foundation::text::utf16Substr(text.text(), run.location, run.length);
  }
  return parts;
}

class TextBubble : public ChatCellTest {
 protected:
  std::shared_ptr<ChatViewTextCell> received(const std::string& text) { return show<ChatViewTextCell>(textMessage(text)); }
};

TEST_F(TextBubble, MarkersBecomeARedViewTail) {
  struct Case {
    const char* text;
    const char* shown;
    const char* red;
  };
  for (const Case c : {
           // A [u] pair leaves its number in brackets, with only the digits red; a [bf] pair goes
           // together with its content. The last two cases get no tail: a missed call is reworded,
           // and a lone [u] or a typed <red> tag stays as plain text.
           Case{"欢迎[u]10086[u]加入", "欢迎[10086]加入查看>", "10086查看>"},
           Case{"来我家坐坐[bf]h77[bf]", "来我家坐坐查看>", "查看>"},
           Case{"邀请你[InviteList]", "邀请你查看>", "查看>"},
           Case{"未接音频呼叫", "有一个未接来电", ""},
           Case{"<red>peer</red> [u]", "<red>peer</red> [u]", ""},
       }) {
    SCOPED_TRACE(c.text);
    auto cell = received(c.text);
    ASSERT_TRUE(cell->label().attributedText());
    const auto& shown = *cell->label().attributedText();
    EXPECT_EQ(shown.text(), c.shown);
    EXPECT_EQ(textPartsColoured(shown, ui::Color::red()), c.red);
  }
}

TEST_F(TextBubble, BubbleAndRowFollowTheMeasuredText) {
  auto own = show<ChatViewTextCell>(ownText("你好"));
  EXPECT_EQ(own->label().frame(), (Rect{{9, 2}, {30, 40}}));
  // The width is 9 + 30 + 16 = 55 and the right edge stays at 260, so x is 260 - 55 = 205.
  // Received bubbles swap the two insets and grow rightwards from 60.
  EXPECT_EQ(own->bubbleView().frame(), (Rect{{205, 10}, {55, 46}}));
  EXPECT_EQ(ChatViewTextCell::getHightOfCellViewWith(own->displayMessage()->messageBody()), 65);

  std::string fiveLines;
  // Sixty characters of 15 points make 900 points, five full lines of the 180-point label at 18
  // points each, hence its height of 90.
  for (int i = 0; i < 60; ++i) fiveLines += "字";
  auto tall = received(fiveLines);
  EXPECT_EQ(tall->label().frame(), (Rect{{16, 2}, {180, 90}}));
  EXPECT_EQ(tall->bubbleView().frame(), (Rect{{60, 10}, {205, 96}}));
  EXPECT_EQ(ChatViewTextCell::getHightOfCellViewWith(tall->displayMessage()->messageBody()), 110);
}

TEST_F(TextBubble, ALinkOpensOnlyOnATapAfterItsFirstCharacter) {
  // 7.5 points a character; the one line is centred in the 40-point label.
  auto cell = received("see http://a.cn/x ok");
  ASSERT_EQ(cell->urlMatches().size(), 1u);
  EXPECT_EQ(cell->urlMatches()[0].range, (foundation::text::Range{4, 13}));
  const auto& shown = *cell->label().attributedText();
  EXPECT_EQ(textPartsColoured(shown, ui::Color::blue()), "http://a.cn/x");
  const auto at = [](int character) { return ui::Point{7.5 * character + 3.75, 20}; };
  auto label = std::static_pointer_cast<ui::View>(cell->label().self());

  // Character 4 is the link's first and opens nothing, 1 lies outside it, and 10 opens it. All
  // three taps still send the bubble event.
  ASSERT_TRUE(h.tapAt(label, at(4)));
  ASSERT_TRUE(h.tapAt(label, at(1)));
  ASSERT_TRUE(h.tapAt(label, at(10)));
  EXPECT_EQ(h.openedURLs(), (std::vector<std::string>{"http://a.cn/x"}));
  ASSERT_EQ(host->events.size(), 3u);
  EXPECT_EQ(host->events[0].name, "KResponderCustomChatViewTextCellBubbleViewEvent");
  EXPECT_EQ(host->events[0].objects.at(kChatCellMessageKey), cell->displayMessage());
}

TEST_F(TextBubble, ALinkRunningPastTheShownTextIsCut) {
  auto cell = received("a[u]1[u]http://x.cn/abcdef");
  const auto& shown = *cell->label().attributedText();
  // The link is matched in the raw text, where it covers 8 to 26. Shown, the marker shrinks from
  // seven characters to three and the tail adds three: 1 + 3 + 18 + 3 = 25. Styling up to 26 would
  // overrun the string, so it stops at 25.
  ASSERT_EQ(shown.length(), 25u);
  ASSERT_EQ(cell->urlMatches().size(), 1u);
  EXPECT_EQ(cell->urlMatches()[0].range.location + cell->urlMatches()[0].range.length, 26u);
  EXPECT_EQ(shown.runs().back().location + shown.runs().back().length, 25u);
  EXPECT_TRUE(shown.attributesAt(24).underline.value_or(false));
  EXPECT_EQ(cell->characterIndexAtPoint({-1, 20}), ChatViewTextCell::kCharacterNotFound);
}

TEST_F(TextBubble, CallRecordShowsTheMissedCallIconOnReceivedRecords) {
  auto body = foundation::make<QVCallMessageBody>();
  body->initWithCallText("未接音频呼叫");
  auto message = textMessage("");
  message->setMessageBody(body);
  auto cell = show<ChatViewCallTextCell>(message);
  EXPECT_EQ(body->callText(), "有一个未接来电");
  EXPECT_EQ(cell->label().frame(), (Rect{{43, 2}, {105, 40}}));
  // Seven characters take 105 points, and the icon pushes the label to 43, giving 43 + 105 + 11 =
  // 159. The own record below has no icon and keeps the plain text insets: 9 + 105 + 16 = 130.
  EXPECT_EQ(cell->bubbleView().frame(), (Rect{{60, 10}, {159, 46}}));
  EXPECT_EQ(cell->imgPhone().frame(), (Rect{{16, 13}, {20, 20}}));
  EXPECT_EQ(cell->imgPhone().superview(), &cell->bubbleView());

  auto ownMessage = textMessage("");
  ownMessage->setMessageBody(body);
  // Set before show(), which reads the state to choose the side.
  ownMessage->setMessageState(kQVMessageStateSent);
  auto own = show<ChatViewCallTextCell>(ownMessage);
  EXPECT_EQ(own->imgPhone().superview(), nullptr);
  EXPECT_EQ(own->bubbleView().frame().width(), 130);
}

}  // namespace
