/*
 * Checks the geometry of one message cell, on both the bottle side and the reply side, and when
 * its picture can be opened. The fixture loads the cell from its layout and places it in a shown
 * screen; the tests then feed it bottle data or call the static height function. Expected values
 * are rebuilt from the same text measurement that the app offers, so they follow the font and not
 * fixed numbers.
 */
#include "app/discovery/bottles/SecertDetailCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/shell/AppGeneral.h"
#include "app/shell/screens/BaseViewController.h"
#include "platform/ui/nib.h"
#include "tests/app/shell/screen_fixture.h"

namespace {

// One message cell from its layout, on the 320-point screen, inside a shown screen.
class BottleBubble : public Screens {
 protected:
  // The cell is tied to a screen that is already showing, because opening a picture is observed on
  // that owner.
  void SetUp() override {
    owner = foundation::make<BaseViewController>();
    h.showInNavigation(owner);
    cell = std::dynamic_pointer_cast<SecertDetailCell>(ui::Nib::load(SecertDetailCell::kLayoutName).front());
    ASSERT_TRUE(cell);
    cell->setWeakCtrl(owner);
    cell->setFrame({0, 64, 320, 300});
    owner->view()->addSubview(cell);
  }

  // The reply text is fixed and differs from any bottle text used here, so a test can tell which
  // side the cell has drawn.
  static std::shared_ptr<DriftDetailsMD> bottle(const std::string& text, const std::string& image) {
    return DriftDetailsMD::modelObjectWithDictionary(
        {{"bottle_text", text}, {"bottle_image", image}, {"reply_content", "回复"}, {"sender_head_image", "h"}});
  }

  std::shared_ptr<BaseViewController> owner;
  std::shared_ptr<SecertDetailCell> cell;
};

TEST_F(BottleBubble, TheRowHeightFollowsTheTextAndThePictureAndIsNeverBelow80) {
  const double textWidth = 320 - 130;
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "海";
  const double longHeight = AppGeneral::sizeAutoline(longText, 14, textWidth, 3.6);
  // Guards the long-text case: if the text fitted within the minimum of 80, the case would no
  // longer test growth.
  ASSERT_GT(longHeight + 35, 80);
  struct Case {
    std::string text;
    std::string image;
    double height;
  };
  // The text is measured at 190 wide with 35 points added around it. A picture adds 190 * 0.618,
  // about 117.4, plus a gap of 10. Both sides give the same height, although only the bottle side
  // shows the picture.
  for (const Case& c : {Case{"一行", "", 80}, Case{longText, "", longHeight + 35},
                        Case{"一行", "p.jpg", AppGeneral::sizeAutoline("一行", 14, textWidth, 3.6) + 35 +
                                                  textWidth * 0.618 + 10}}) {
    EXPECT_DOUBLE_EQ(SecertDetailCell::cellHeightWithContent(c.text, c.image, true), c.height) << c.text;
    EXPECT_DOUBLE_EQ(SecertDetailCell::cellHeightWithContent(c.text, c.image, false), c.height);
  }
}

TEST_F(BottleBubble, TheBottleSideShowsThePictureInsideTheBubbleAndTheReplySideNever) {
  cell->setDriftDetails(*bottle("看图", "http://img/p.jpg"), true);
  EXPECT_FALSE(cell->imgContent()->isHidden());
  const ui::Rect text = cell->labelContent()->frame();
  EXPECT_EQ(text.minX(), 10);
  EXPECT_EQ(text.width(), 190);
  const ui::Rect picture = cell->imgContent()->frame();
  EXPECT_EQ(picture.origin, (ui::Point{10, text.maxY() + 10}));
  EXPECT_EQ(picture.width(), 190);
  EXPECT_NEAR(picture.height(), 190 * 0.618, 1e-9);
  EXPECT_EQ(cell->viewBubble()->frame(), (ui::Rect{95, 10, 210, cell->imgContent()->frame().maxY() + 10}));
  EXPECT_EQ(cell->imgGuide()->image()->name(), "guide_left");
  // The 11.5-point arrow is centred on the head or on the bubble, whichever middle is higher, so
  // it stays beside the head when a picture makes the bubble tall.
  const double guideY = std::min(cell->imgHead()->frame().midY(), cell->viewBubble()->frame().midY()) - 5.75;
  EXPECT_EQ(cell->imgGuide()->frame(), (ui::Rect{85, guideY, 10, 11.5}));

  // The same cell switches sides with the same data, so the picture shown a moment ago must be
  // hidden and the bubble must shrink to its text.
  cell->setDriftDetails(*bottle("看图", "http://img/p.jpg"), false);
  EXPECT_TRUE(cell->imgContent()->isHidden());
  EXPECT_EQ(cell->labelContent()->text(), "回复");
  EXPECT_EQ(cell->viewBubble()->frame(), (ui::Rect{15, 10, 210, cell->labelContent()->frame().maxY() + 10}));
  // The arrow starts at 225, exactly where the bubble ends (15 + 210).
  EXPECT_EQ(cell->imgGuide()->frame().minX(), 245 - 20);
}

TEST_F(BottleBubble, APictureOpensThePhotoViewerOnlyOnceItHasLoaded) {
  cell->setDriftDetails(*bottle("看图", "http://img/p.jpg"), true);
  // The handler is called directly, so the test covers its own check for a loaded image whatever
  // the tap would do.
  cell->tapImgClicked();
  EXPECT_FALSE(owner->isShow()) << "nothing loaded yet";
  cell->imgContent()->setImage(ui::Image::named("logo"));
  h.tap(cell->imgContent());
  EXPECT_TRUE(owner->isShow());
}

}  // namespace
