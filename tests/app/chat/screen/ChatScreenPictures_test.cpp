// The chat screen as its pictures, prints and a run's actions show it: the typed text, the
// input bar's field, the menu sheet, the emoji panel, and the status bar's strip over a scrolled
// chat.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/account/person/FeedBackViewController.h"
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

// The layout pass comes first, so that the picture has the frames as the test's last change leaves
// them. At scale 1 a pixel is a point, so rects in points can be handed to count as they are.
Bitmap screenPicture() {
  ui::Window::layoutPass();
  return ui::renderWindow(*ui::Application::shared().keyWindow(), 1);
}

// Matches a whole text, not a part of one: a label reading "晚上好!" would not count as "晚上好".
bool shown(const std::string& text) {
  const auto texts = testkit::shownTexts();
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The typed text's ink: black, where the placeholder is light grey.
bool black(Color c) { return c.a > 0 && c.r + c.g + c.b < 1; }

// The spread between the strongest and the weakest channel tells colour from grey: white, black
// and the greys have a spread of 0, while a yellow such as 0.9, 0.7, 0.2 has 0.7.
bool colourful(Color c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 0.3; }

TEST_F(ChatScreenTest, TypedTextIsDrawnPrintedAndSeenWhereThePlaceholderWas) {
  auto screen = openChat();
  screen->btnMessageClicked();
  h.advance(1);
  const auto& input = screen->inputTextView();
  ASSERT_TRUE(input->isFirstResponder());
  // In window coordinates, as the picture is of the whole window.
  const ui::Rect area = input->convertRectTo(input->bounds(), nullptr);
  EXPECT_TRUE(shown("请输入聊天内容"));
  // No black before typing is what gives the count after it a meaning: the ink found then can only
  // be the typed text's.
  EXPECT_EQ(count(screenPicture(), area, black), 0) << "only the grey placeholder";

  h.type(input->internalTextView(), "晚上好");
  EXPECT_GT(count(screenPicture(), area, black), 20);
  EXPECT_TRUE(shown("晚上好"));
  EXPECT_FALSE(shown("请输入聊天内容"));
  // The printed screen keeps naming the placeholder beside the text, although it is no longer
  // drawn or listed among the shown texts.
  EXPECT_NE(testkit::ScreenScript::screenText().find("text=\"晚上好\" placeholder=\"请输入聊天内容\""), std::string::npos);
}

// The input bar's field at two pixels a point, where its hairline border shows.
class ChatInputBarPicture : public ChatScreenTest {
 protected:
  static constexpr double kScale = 2;

  void SetUp() override {
    ChatScreenTest::SetUp();
    // A failed ASSERT in the base set-up returns only from that function, so without this check
    // the set-up would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    screen = openChat();
    screen->btnMessageClicked();
    h.advance(1);
  }

  // The clock moves on first, so that a change of height set off by typing has time to end before
  // the picture is taken.
  Bitmap picture() {
    h.advance(1);
    ui::Window::layoutPass();
    return ui::renderWindow(*ui::Application::shared().keyWindow(), kScale);
  }
  // Takes points and cuts down to a pixel: at y = 100.5 it reads row 201, the lower of the two
  // rows of point 100.
  Color at(const Bitmap& picture, double x, double y) {
    return picture.pixel(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
  }
  // The field's green edge as drawn down the input bar at x: its first and last row, in pixels.
  std::pair<int, int> greenRows(const Bitmap& picture, double x) {
    // Searches the whole bar rather than the field's own frame, so the result is what was drawn
    // and not what the layout claims.
    const auto& bar = screen->containerView();
    const ui::Rect area = bar->convertRectTo(bar->bounds(), nullptr);
    int first = -1;
    int last = -1;
    for (int y = static_cast<int>(area.minY() * kScale); y < static_cast<int>(area.maxY() * kScale); ++y) {
      const Color c = picture.pixel(static_cast<int>(x * kScale), y);
      // The edge blended over the field's grey is about 0.39, 0.99, 0.39 and passes. The plain
      // grey is 0.98 in each channel and fails on red and blue.
      if (c.g > 0.9 && c.r < 0.6 && c.b < 0.6) {
        if (first < 0) first = y;
        last = y;
      }
    }
    // Both rows are inclusive, and both are -1 when no green was found, which a caller has to
    // check before it trusts a height.
    return {first, last};
  }
  // The field is the view around the text input, so it is reached as the input's superview. Read
  // it again after typing, since its frame changes with the number of lines.
  ui::Rect field() {
    const ui::View* frame = screen->inputTextView()->superview();
    return frame->convertRectTo(frame->bounds(), nullptr);
  }
  void type(const std::string& text) { h.type(screen->inputTextView()->internalTextView(), text); }

  std::shared_ptr<ChatViewController> screen;
};

TEST_F(ChatInputBarPicture, TheFieldIsRoundedClippedAndEdgedInGreen) {
  const Bitmap shot = picture();
  const ui::Rect r = field();
  const Color containerGrey = Color::hex("E1E1E1");
  const Color fieldGrey = Color::hex("FAFAFA");
  EXPECT_TRUE(render_test::near(at(shot, r.maxX() - 40, r.midY()), fieldGrey)) << "the text input's background";
  // One point in from each corner would still be the field's grey if the corners were square or
  // the input's background ran over them.
  for (const ui::Point corner : {ui::Point{r.minX() + 1, r.minY() + 1}, ui::Point{r.maxX() - 1, r.minY() + 1},
                                 ui::Point{r.minX() + 1, r.maxY() - 1}, ui::Point{r.maxX() - 1, r.maxY() - 1}}) {
    EXPECT_TRUE(render_test::near(at(shot, corner.x, corner.y), containerGrey))
        << "the bar shows at the corner " << corner.x << "," << corner.y << ": rounded and clipped";
  }
  // Half a point of green at 60 % over the field's grey is one pixel at two pixels a point.
  const Color edge = Color{0.6 * 0 + 0.4 * fieldGrey.r, 0.6 * 1 + 0.4 * fieldGrey.g, 0.6 * 0 + 0.4 * fieldGrey.b, 1};
  EXPECT_TRUE(render_test::near(at(shot, r.midX(), r.minY()), edge)) << "the top edge";
  // The last pixel row starts half a point above maxY; maxY itself would already read the row
  // below the field.
  EXPECT_TRUE(render_test::near(at(shot, r.midX(), r.maxY() - 0.5), edge)) << "the bottom edge";
  // The second row from the top has to be plain grey again, which limits the edge to one pixel.
  EXPECT_TRUE(render_test::near(at(shot, r.midX(), r.minY() + 0.5), fieldGrey)) << "one pixel wide";
}

TEST_F(ChatInputBarPicture, TheTextStandsInFromTheFieldsEdge) {
  type("晚上好");
  const Bitmap shot = picture();
  const ui::Rect r = field();
  int left = -1;
  // Goes column by column from the left and stops at the first one with ink, so left is the
  // leftmost black pixel of any row.
  for (int x = static_cast<int>(r.minX() * kScale); x < static_cast<int>(r.maxX() * kScale) && left < 0; ++x) {
    // Two pixel rows at the top and at the bottom, where the edge runs, are left out.
    for (int y = static_cast<int>(r.minY() * kScale) + 2; y < static_cast<int>(r.maxY() * kScale) - 2; ++y) {
      // The green edge cannot pass for ink at the left side either: its channels add up to about
      // 1.78, and black asks for less than 1.
      if (black(shot.pixel(x, y))) {
        left = x;
        break;
      }
    }
  }
  ASSERT_GE(left, 0) << "the text is drawn";
  // The division is in floating point and keeps half points: a left of 31 with the field at 10
  // gives 5.5.
  const double inset = left / kScale - r.minX();
  EXPECT_GE(inset, 5) << "five points in from the left";
  // The upper bound leaves room for the blank that a glyph carries beside its first stroke.
  EXPECT_LT(inset, 8);
}

TEST_F(ChatInputBarPicture, TheFieldGrowsUpwardsFromOneToFourLines) {
  const double column = field().midX();
  const auto oneLine = greenRows(picture(), column);
  ASSERT_GE(oneLine.first, 0) << "the edge is drawn";
  // Both rows belong to the field, hence the 1 added: rows 100 to 171 are 72 pixels, or 36 points.
  EXPECT_EQ((oneLine.second - oneLine.first + 1) / kScale, 36);

  const struct {
    int characters;
    double height;
  } cases[] = {{14, 56}, {30, 76}, {40, 96}, {80, 96}, {3, 36}};
  std::string typed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.characters);
    // Cleared first because typing adds to what the field holds; without this the cases would add
    // up.
    screen->inputTextView()->setText("");
    typed.clear();
    for (int i = 0; i < c.characters; ++i) typed += "好";
    type(typed);
    const auto rows = greenRows(picture(), column);
    EXPECT_EQ((rows.second - rows.first + 1) / kScale, c.height);
    EXPECT_EQ(rows.second, oneLine.second) << "it grows upwards: its bottom stays above the keyboard";
  }
}

TEST_F(ChatScreenTest, TheMenuSheetIsDrawnAndChosenFromByTitle) {
  auto screen = openChat();
  ASSERT_TRUE(h.tapText("more_icon"));
  ASSERT_TRUE(screen->menuSheet() && screen->menuSheet()->isVisible());
  EXPECT_TRUE(shown("加入黑名单"));
  const Bitmap picture = screenPicture();
  const auto blueText = [](Color c) { return c.b > 0.8 && c.r < 0.5; };
  // The lowest 57 points above a margin of 10, so y runs from 501 to 558 on a screen 568 high.
  EXPECT_GT(count(picture, {10, 568 - 10 - 57, 300, 57}, blueText), 20) << "the cancel button";
  // Ends at y = 490, above the cancel button, so that button's text cannot make up for missing
  // ones here.
  EXPECT_GT(count(picture, {10, 120, 300, 370}, blueText), 80) << "the other buttons";

  ASSERT_TRUE(h.tapText("举报"));
  EXPECT_TRUE(std::dynamic_pointer_cast<FeedBackViewController>(pushed()));
  EXPECT_FALSE(screen->menuSheet()->isVisible());
}

// The input bar waits below the screen until the write button raises it: a run that types
// before is told at once that no field has the focus, and types into the raised bar.
TEST_F(ChatScreenTest, ARunTypingBeforeTheInputBarIsRaisedIsToldAtOnce) {
  auto screen = openChat();
  double took = 0;
  EXPECT_EQ(testkit::runScript(h, testkit::parseAll({"type:abc"}), 20, nullptr, &took),
            "type:abc: no field has the focus (tap one first), and the screen shows none");
  // The time is checked beside the message, since an answer that came only after a wait would
  // carry the same words.
  EXPECT_LT(took, 1);
  EXPECT_EQ(testkit::runScript(h, testkit::parseAll({"tap:short_message", "type:你好"}), 5, nullptr), "");
  EXPECT_EQ(screen->inputTextView()->text(), "你好");
  settle();
}

// A run taps as soon as the screen lets it: the chat just pushed, the keyboard up.
TEST_F(ChatScreenTest, TheEmojiPanelOpensOnTheFirstTapOverTheKeyboardInColour) {
  open(foundation::make<ui::ViewController>());
  auto screen = foundation::make<ChatViewController>();
  screen->initWithSessionId(kPeer, "", "peer", 1);
  // Pushed with animation and with no clock step before the script, so the first tap has to cope
  // with a screen still on its way in.
  stack->pushViewController(screen, true);
  EXPECT_EQ(testkit::runScript(h, testkit::parseAll({"tap:short_message", "tap:facial_expression_icon"}), 5, nullptr),
            "");
  h.advance(1);
  const auto& panel = screen->emojiView();
  ASSERT_TRUE(panel);
  // The panel stands at the very bottom of the screen, where the keyboard was.
  EXPECT_EQ(panel->frame().minY(), ui::Screen::main().bounds().height() - CustomEmojiView::kHeight);
  EXPECT_EQ(screen->toolbarDisplay(), 1);
  const ui::Rect area = panel->convertRectTo(panel->bounds(), nullptr);
  EXPECT_GT(count(screenPicture(), area, colourful), 100) << "emoji in colour";
  settle();
}

// The key's title is white, as a custom button's is: a plain glyph would not show on the white
// panel, the emoji does in its own colours.
TEST_F(ChatScreenTest, TheSmileKeyShowsItsEmoji) {
  auto screen = openChat();
  ASSERT_TRUE(h.tapText("short_message"));
  ASSERT_TRUE(h.tapText("facial_expression_icon"));
  h.advance(1);
  const auto key = h.find(testkit::byText("\u263A"));
  ASSERT_TRUE(key) << "the key of id 3";
  const ui::Rect area = key->convertRectTo(key->bounds(), nullptr);
  const Bitmap picture = screenPicture();
  EXPECT_GT(count(picture, area, colourful), 40) << "in colour";
  // A sum below 1.5 is darker than middle grey, while the white panel gives 3, so only dark
  // strokes count.
  EXPECT_GT(count(picture, area, [](Color c) { return c.r + c.g + c.b < 1.5; }), 10) << "its eyes and mouth";
}

TEST_F(ChatScreenTest, NothingOfAScrolledChatShowsUnderTheStatusBar) {
  storeMany(30);
  auto screen = openChat();
  // Without scrolling no message would lie under the strip, and the comparison below would pass
  // without testing anything.
  ASSERT_GT(screen->tableView()->contentOffset().y, 0) << "scrolled to the last messages";
  // Hidden so that the status bar's own drawing does not cover what lies beneath it.
  ui::Application::shared().setStatusBarHidden(true);
  const auto strip = [] {
    const Bitmap picture = screenPicture();
    // The first 20 rows of a picture 320 pixels wide, four bytes a pixel: 25600 bytes.
    return std::vector<std::uint8_t>(picture.rgba.begin(), picture.rgba.begin() + 4 * 320 * 20);
  };
  const auto withChat = strip();
  // Two pictures that differ only in the table being there: equal strips mean that the table adds
  // nothing to them.
  screen->tableView()->setHidden(true);
  EXPECT_TRUE(withChat == strip()) << "the strip shows the bar's background, not the messages";
}

}  // namespace
