/*
 * Shows file cells holding hand-made messages on the fixture's host screen and checks the frames,
 * pictures and events of the common bubble row. The message state picks the side: the fixture's
 * show() builds an own cell unless the state is received. It also fills the cell and lays it out,
 * so frames can be read as soon as it returns. The day wording of the time strip is checked
 * separately, without a cell.
 */
#include "app/chat/cells/ChatViewCell.h"

#include "app/chat/DemoGlobalClass.h"
#include "app/chat/cells/ChatCellEvents.h"
#include "app/chat/cells/ChatViewFileCell.h"
#include "chat_cell_fixture.h"
#include "platform/ui/activity_indicator_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

using ui::Rect;

// The sender is 20002 even for own messages, because the side follows from the state; only the
// receiver tells a group (g100) from a one-to-one chat.
std::shared_ptr<QVMessage> bubbleFileMessage(int64_t state, bool group = false) {
  auto body = foundation::make<QVFileMessageBody>();
  body->setDisplayName("report.pdf");
  auto message = foundation::make<QVMessage>();
  message->initWithReceiver(group ? "g100" : "20002", body);
  message->setFrom("20002");
  message->setMessageId("f1");
  message->setTimestamp("1456797600000");  // the harness's now
  message->setMessageState(state);
  return message;
}

class BubbleCell : public ChatCellTest {};

TEST_F(BubbleCell, OwnSendStateSitsLeftOfTheBubbleCentredOnIt) {
  struct Case {
    int64_t state;
    bool holder, spinning, retry;
  };
  for (const Case c : {Case{kQVMessageStateSending, true, true, false}, Case{kQVMessageStateFailed, true, false, true},
                       Case{kQVMessageStateSent, false, false, false}}) {
    SCOPED_TRACE(c.state);
    auto cell = show<ChatViewFileCell>(bubbleFileMessage(c.state));
    const Rect bubble = cell->bubbleView().frame();
    EXPECT_EQ(bubble, (Rect{{50, 10}, {210, 45}}));
    EXPECT_EQ(!cell->sendStatusView()->isHidden(), c.holder);
    EXPECT_EQ(cell->activityView()->isAnimating(), c.spinning);
    EXPECT_EQ(!cell->retryBtn()->isHidden(), c.retry);
    if (c.holder) {
      // The 30-point holder ends at the bubble's left edge, 50 - 30 = 20, and is centred on its
      // height: 10 + (45 - 28) / 2 = 18.5.
      EXPECT_EQ(cell->sendStatusView()->frame(), (Rect{{20, 18.5}, {30, 28}}));
    }
  }
}

TEST_F(BubbleCell, RetryButtonSendsTheResendEventWithTheCell) {
  auto cell = show<ChatViewFileCell>(bubbleFileMessage(kQVMessageStateFailed));
  cell->retryBtn()->sendActions(ui::ControlEvent::TouchUpInside);
  ASSERT_EQ(host->events.size(), 1u);
  EXPECT_EQ(host->events[0].name, "KResponderCustomChatViewCellResendEvent");
  EXPECT_EQ(host->events[0].objects.at(kChatCellTableCellKey), cell);
}

TEST_F(BubbleCell, TimeStripAndGroupNameLineMoveTheBubbleDown) {
  // Must come before the own cell is filled, whose portrait is expected to be the female picture.
  DemoGlobalClass::sharedInstance()->setSex(2);
  auto received = show<ChatViewFileCell>(bubbleFileMessage(kQVMessageStateReceived, true), true);
  EXPECT_FALSE(received->timeLabel().isHidden());
  EXPECT_EQ(received->timeLabel().frame(), (Rect{{0, 0}, {320, 30}}));
  EXPECT_EQ(received->timeLabel().text(), "今天 10:00:00");
  EXPECT_EQ(received->portraitImg().frame(), (Rect{{10, 40}, {40, 40}}));
  EXPECT_FALSE(received->fromId()->isHidden());
  EXPECT_EQ(received->fromId()->frame(), (Rect{{60, 40}, {220, 15}}));
  // The usual top of 10 moves down by the 30-point time strip and the 15-point name line: 10 + 30
  // + 15 = 55. The portrait moves by the strip alone, to 40.
  EXPECT_EQ(received->bubbleView().frame(), (Rect{{60, 55}, {210, 45}}));

  auto own = show<ChatViewFileCell>(bubbleFileMessage(kQVMessageStateSent, true));
  EXPECT_TRUE(own->timeLabel().isHidden());
  // An own cell has no name label at all, even in a group, so this pointer needs a check before
  // use.
  EXPECT_EQ(own->fromId(), nullptr);
  EXPECT_EQ(own->bubbleView().frame().y(), 10);
  EXPECT_EQ(own->portraitImg().image()->name(), "female_default_head_img");
  const auto& background = *own->bubleimg().image();
  EXPECT_EQ(background.name(), "chat_sender_bg");
  EXPECT_EQ(background.leftCapWidth(), 33);
  EXPECT_EQ(background.topCapHeight(), 33);
  EXPECT_EQ(own->bubleimg().frame(), (Rect{{0, 0}, own->bubbleView().frame().size})) << "the background follows the bubble";
}

// Builds the cell by hand instead of through show(), because the portrait has to be set before
// bubbleViewWithData runs to see whether filling replaces it.
TEST_F(BubbleCell, ReceivedPortraitKeptInOneToOneTakenFromSenderInGroups) {
  auto set = ui::Image::filled(ui::Color::red(), {40, 40});
  for (bool group : {false, true}) {
    auto cell = foundation::make<ChatViewFileCell>(false, "row");
    cell->portraitImg().setImage(set);
    host->view()->addSubview(cell);
    cell->bubbleViewWithData(bubbleFileMessage(kQVMessageStateReceived, group));
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->portraitImg().image() == set, !group) << group;
  }
}

TEST_F(BubbleCell, TimeTextFollowsTheDayOfTheMessage) {
  // The harness's clock stands at 2016-03-01 10:00 in Shanghai.
  h.advance(86400);
  struct Case {
    int64_t ms;
    const char* text;
  };
  // With the clock moved on a day, now is 2016-03-02 10:00. The second case lies 24 hours and one
  // second back and still reads as yesterday, so calendar days count, not elapsed hours. Older
  // days of this year show month and day; the last case, one second before the Shanghai new year,
  // gains its year.
  for (const Case c : {Case{1456884000000, "今天 10:00:00"}, Case{1456797599000, "昨天 09:59:59"},
                       Case{1456711200000, "02-29 10:00:00"}, Case{1451577599000, "2015-12-31 23:59:59"}}) {
    EXPECT_EQ(ChatViewCell::getDateDisplayString(c.ms), c.text);
  }
}

}  // namespace
