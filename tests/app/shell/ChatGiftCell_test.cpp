/*
 * Fills a gift row from the raw text of a chat message and checks what its card, time strip and
 * failure mark then show. The text is cut at SPTKEY into giver, gift name, picture name and count,
 * and the giver is compared with the logged-in user to word the title. That is why the fixture
 * sets the user and registers the pictures before a cell is loaded.
 */
#include "app/shell/ChatGiftCell.h"

#include <gtest/gtest.h>

#include "app/shell/UserModel.h"
#include "platform/foundation/bundle.h"
#include "platform/testing/harness.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace {

class GiftRow : public ::testing::Test {
 protected:
  void SetUp() override {
    UserModel::sharedInstance()->setUserID("10001");
    foundation::Bundle::main().registerImage("gift_1", 80, 80);
    foundation::Bundle::main().registerImage("gift_9", 80, 80);
  }

  testkit::Harness h;
};

TEST_F(GiftRow, CardSaysWhoGaveWhatAndHowMany) {
  struct Case {
    const char* text;
    const char* title;
    const char* picture;
    const char* count;
  };
  // Missing fields have defaults: no picture name gives gift_1, no count gives X1, and no gift
  // name leaves the title empty. 10001 is the user from SetUp, so the first case reads as given
  // and the second as received.
  for (const Case c : {Case{"10001SPTKEY玫瑰SPTKEYgift_9SPTKEY9", "赠送礼物\n玫瑰", "gift_9", "X9"},
                       Case{"20002SPTKEY玫瑰", "收到礼物\n玫瑰", "gift_1", "X1"},
                       Case{"20002", "", "gift_1", "X1"}}) {
    SCOPED_TRACE(c.text);
    auto cell = ChatGiftCell::loadFromNib();
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "ChatGiftCell");
    cell->setGiftDetails(c.text);
    EXPECT_EQ(cell->labelTitle()->text(), c.title);
    ASSERT_TRUE(cell->imgGift()->image());
    EXPECT_EQ(cell->imgGift()->image()->name(), c.picture);
    EXPECT_EQ(cell->labelCount()->text(), c.count);
    EXPECT_EQ(cell->labelCount()->font(), ui::Font::named("Helvetica-Bold", 27));
    EXPECT_TRUE(cell->labelTime()->isHidden());
    EXPECT_EQ(cell->cardView()->frame(), (ui::Rect{{20, 0}, {280, 100}}));
  }
}

TEST_F(GiftRow, TimeStripPushesTheCardDown) {
  auto cell = ChatGiftCell::loadFromNib();
  cell->setGiftDetails("20002SPTKEY玫瑰SPTKEYgift_9SPTKEY1");
  cell->isShowTime(false, 1456797600000);
  EXPECT_TRUE(cell->labelTime()->isHidden());
  cell->isShowTime(true, 1456797600000);
  EXPECT_FALSE(cell->labelTime()->isHidden());
  EXPECT_EQ(cell->labelTime()->frame(), (ui::Rect{{0, 0}, {320, 20}}));
  // The stamp is in milliseconds and falls at 02:00 UTC, so this text needs a local zone eight
  // hours ahead and a harness clock on the same day.
  EXPECT_EQ(cell->labelTime()->text(), "今天 10:00:00");
  EXPECT_EQ(cell->cardView()->frame(), (ui::Rect{{20, 20}, {280, 100}}));
}

// A gift whose send failed shows the mark a failed bubble shows, inside the row, and a tap on it
// asks for the send again; a row filled anew has no mark.
TEST_F(GiftRow, AFailedGiftShowsTheFailureMarkThatSendsItAgain) {
  foundation::Bundle::main().registerImage("messageSendFailed", 28, 28);
  auto cell = ChatGiftCell::loadFromNib();
  cell->setGiftDetails("10001SPTKEY玫瑰SPTKEYgift_9SPTKEY1");
  ASSERT_TRUE(cell->failureMark());
  EXPECT_TRUE(cell->failureMark()->isHidden());
  int retries = 0;
  cell->showSendFailure(true, [&retries] { ++retries; });
  EXPECT_FALSE(cell->failureMark()->isHidden());
  ASSERT_TRUE(cell->failureMark()->image());
  EXPECT_EQ(cell->failureMark()->image()->name(), "messageSendFailed");
  EXPECT_GE(cell->failureMark()->frame().origin.x, 0);
  // The card starts at x 20, so the mark must end by x 30.
  EXPECT_LE(cell->failureMark()->frame().maxX(), cell->cardView()->frame().origin.x + 10) << "before the picture";
  cell->failureMark()->sendActions(ui::ControlEvent::TouchUpInside);
  EXPECT_EQ(retries, 1);
  // Rows are reused, so a refill must clear the mark of the gift shown before.
  cell->setGiftDetails("10001SPTKEY玫瑰SPTKEYgift_9SPTKEY1");
  EXPECT_TRUE(cell->failureMark()->isHidden());
}

}  // namespace
