/*
 * Exercises the screen that shows one caught bottle, where the user answers it or throws it back.
 * The fixture throws a bottle of user 7 into the sea and catches it, then works the two bottom
 * buttons and the reply panel. Sending or throwing back reaches the demo server, shows a toast
 * and, after a delay, returns to the sea; a refusal or a cancelled panel leaves the screen up. The
 * panel slides in and out, so the clock must be advanced before its state is read.
 */
#include "app/discovery/bottles/ScoopVC.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/account/person/PersonDetailVC.h"
#include "app/discovery/bottles/CommentView.h"
#include "app/discovery/bottles/SecertDetailCell.h"
#include "platform/ui/application.h"
#include "platform/ui/window.h"
#include "tests/app/discovery/bottle_fixture.h"

namespace {

using demo::ServerReply;

// The answer screen of a bottle of user 7 just caught from the sea.
class AnswerScreen : public BottleScreens {
 protected:
  // The bottle has to be in the sea before the catch, or no answer screen would open. The stored
  // screen and bottleId are what the other helpers and tests rely on.
  std::shared_ptr<ScoopVC> open() {
    bottleId = bottles->throwIntoSea("7", "你好");
    if (!openSea()) return nullptr;
    catchBottle();
    screen = topAs<ScoopVC>();
    return screen;
  }

  // Tag 100 throws the bottle back and tag 101 opens the reply panel.
  std::shared_ptr<ui::Button> barButton(int tag) const {
    return std::dynamic_pointer_cast<ui::Button>(screen->viewBottom()->viewWithTag(tag));
  }

  // Gives null once the panel has left the key window, which is how the tests check that it
  // closed.
  std::shared_ptr<CommentView> panel() const {
    auto window = ui::Application::shared().keyWindow();
    return window ? std::dynamic_pointer_cast<CommentView>(window->viewWithTag(CommentView::kTag)) : nullptr;
  }

  std::shared_ptr<CommentView> openPanel() {
    h.tap(barButton(101));
    h.advance(CommentView::kSlideDuration);
    return panel();
  }

  // Waits out the slide first and then settles, so that a reply sent by the control has been
  // answered when this returns.
  void closeBy(const std::shared_ptr<ui::View>& control) {
    h.tap(control);
    h.advance(CommentView::kSlideDuration);
    settle();
  }

  int bottleId = 0;
  std::shared_ptr<ScoopVC> screen;
};

TEST_F(AnswerScreen, TheBottleShowsAsABubbleUnderTheThrowersHeadAboveTwoButtons) {
  ASSERT_TRUE(open());
  EXPECT_EQ(screen->labelTitle()->text(), "扔一个");
  ASSERT_EQ(screen->tableView()->numberOfRows(0), 1);
  auto cell = std::dynamic_pointer_cast<SecertDetailCell>(h.cell(screen->tableView(), {0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->labelContent()->text(), "你好");
  EXPECT_EQ(cell->imgHead()->frame(), (ui::Rect{15, 10, 60, 60}));
  EXPECT_EQ(cell->viewBubble()->frame().minX(), 95);
  // The bubble starts at 95 and is 210 wide, so it ends at 305 and leaves 15 points at the right.
  EXPECT_EQ(cell->viewBubble()->frame().width(), 320 - 110);
  EXPECT_TRUE(cell->imgContent()->isHidden());
  EXPECT_EQ(screen->tableView()->rectForRow({0, 0}).height(), 80) << "a one-line bottle";
  EXPECT_EQ(barButton(100)->title(), "扔回海里");
  EXPECT_EQ(barButton(100)->frame(), (ui::Rect{0, 0, 160, 50}));
  EXPECT_EQ(barButton(101)->frame(), (ui::Rect{160, 0, 160, 50}));
  EXPECT_EQ(screen->viewBottom()->frame(), (ui::Rect{0, 518, 320, 50}));

  h.tap(cell->imgHead());
  settleTransition();
  auto page = topAs<PersonDetailVC>();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->userID(), "7");
}

TEST_F(AnswerScreen, AReplyGoesTrimmedWithTheBottlesIdAndClosesTheScreen) {
  ASSERT_TRUE(open());
  auto shown = openPanel();
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->labelPlaceHolder()->text(), ScoopVC::kReplyPlaceHolder);
  // The panel's top lies at a third of the height left above the 50-point bar: 518 / 3 is about
  // 172.7. From there it reaches the bottom of the screen.
  const double panelTop = (568 - 50) / 3.0;
  expectFrame(shown->viewBottom()->frame(), {0, panelTop, 320, 568 - panelTop});
  EXPECT_TRUE(shown->textView()->isFirstResponder());

  h.type(shown->textView(), "   ");
  h.tap(shown->btnSure());
  EXPECT_TRUE(h.overlays().showing(CommentView::kEmptyText));
  EXPECT_EQ(panel(), shown) << "the panel stays";
  // Lets the toast about empty text go before the next one is looked for.
  h.advance(0.5);

  shown->textView()->setText("");
  h.type(shown->textView(), "  谢谢你  ");
  closeBy(shown->btnSure());
  EXPECT_FALSE(panel());
  const auto sent = received(kReplyDriftBottlePath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].param("content"), "谢谢你");
  EXPECT_EQ(sent[0].param("id"), std::to_string(bottleId));
  EXPECT_EQ(bottles->bottle(bottleId)["reply_content"], "谢谢你");
  EXPECT_TRUE(h.overlays().showing(ScoopVC::kReplied));
  h.advance(ScoopVC::kLeaveDelay);
  settleTransition();
  EXPECT_EQ(top(), sea);
}

TEST_F(AnswerScreen, TheCounterWeighsChineseAsOneAndLettersAsAHalfUpTo200) {
  ASSERT_TRUE(open());
  auto shown = openPanel();
  ASSERT_TRUE(shown);
  auto text = shown->textView();
  h.type(text, "abc");
  // Three letters weigh 1.5, and the counter shows the whole part only.
  EXPECT_EQ(shown->labelLimit()->text(), "1/200");
  struct Case {
    std::string fill;
    std::string more;
    std::string counter;
  };
  std::string chinese;
  for (int i = 0; i < 200; ++i) chinese += "海";
  // 200 Chinese characters or 400 letters fill the limit exactly, so one more is refused. In the
  // last case 150 letters weigh 75, and 251 more would make 401 letters, or 200.5. The whole
  // insertion is dropped, not cut to the part that fits.
  for (const Case& c : {Case{chinese, "字", "200/200"}, Case{std::string(400, 'a'), "b", "200/200"},
                        Case{std::string(150, 'a'), std::string(251, 'b'), "75/200"}}) {
    text->setText("");
    EXPECT_TRUE(text->simulateTyping(c.fill));
    EXPECT_EQ(shown->labelLimit()->text(), c.counter);
    EXPECT_FALSE(text->simulateTyping(c.more)) << "refused whole";
    EXPECT_EQ(text->text(), c.fill);
  }
  EXPECT_TRUE(text->simulateDeleteBackward()) << "deleting is always allowed";
}

TEST_F(AnswerScreen, CancellingOrTappingTheDimmedAreaSendsNothingAndANewPanelReplacesTheOld) {
  ASSERT_TRUE(open());
  auto first = openPanel();
  ASSERT_TRUE(first);
  // Asks for a panel directly while the first is still up, because that panel covers the button
  // that would normally open it.
  screen->showCommentView("再写一次");
  h.advance(CommentView::kSlideDuration);
  auto second = panel();
  ASSERT_TRUE(second);
  EXPECT_NE(first, second);
  EXPECT_FALSE(first->superview());
  h.type(second->textView(), "不发了");
  closeBy(second->btnCancel());
  EXPECT_FALSE(panel());

  auto third = openPanel();
  ASSERT_TRUE(third);
  h.tap(third->viewBottom());
  EXPECT_EQ(panel(), third) << "a tap on the white panel keeps it";
  // The point (10, 10) lies well above the panel's top edge, so the tap lands on the dimmed area.
  h.tapAt(third, {10, 10});
  h.advance(CommentView::kSlideDuration);
  settle();
  EXPECT_FALSE(panel());
  EXPECT_TRUE(received(kReplyDriftBottlePath).empty());
  EXPECT_EQ(top(), screen);
}

TEST_F(AnswerScreen, ThrowingBackPutsTheBottleInTheSeaAndARefusalKeepsTheScreen) {
  ASSERT_TRUE(open());
  bottles->scriptNext(kThrowBackBottlePath, ServerReply::json({{"result", 0}, {"msg", "瓶子已失效"}}));
  h.tap(barButton(100));
  settle();
  EXPECT_TRUE(h.overlays().everShowed("瓶子已失效"));
  h.advance(1);
  EXPECT_EQ(top(), screen);
  // Catching took the bottle out of the sea, and the refused attempt must not have put it back.
  EXPECT_EQ(bottles->seaSize(), 0u);

  // The scripted refusal is used up, so this second tap gets the demo server's own answer and the
  // bottle really returns.
  h.tap(barButton(100));
  settle();
  EXPECT_EQ(received(kThrowBackBottlePath).back().param("id"), std::to_string(bottleId));
  EXPECT_TRUE(h.overlays().showing(ScoopVC::kThrownBack));
  EXPECT_EQ(bottles->seaSize(), 1u);
  h.advance(ScoopVC::kLeaveDelay);
  settleTransition();
  EXPECT_EQ(top(), sea);
}

}  // namespace
